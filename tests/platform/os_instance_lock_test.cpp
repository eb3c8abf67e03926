/*
 * Checks that one holder at a time can have the instance lock, that closing it or ending the
 * process frees it, and how the lock file's path is chosen. The path comes from an environment
 * variable when that is set, else from the title, and the fixture points the variable into a
 * temporary folder. One test uses a child process and two pipes to fix the order of the steps.
 */
#include "platform/os/instance_lock.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class InstanceLockTest : public testing::Test {
protected:
    void SetUp() override { setenv("VALNERIA_LOCK_PATH", (dir / "game.lock").c_str(), 1); }
    void TearDown() override { unsetenv("VALNERIA_LOCK_PATH"); }

    testsupport::TempDir dir;
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstCloses)
{
    // Both handles belong to one process, so the refusal must hold between handles and not just
    // between processes.
    plat::InstanceLock* first = plat::CreateInstanceLock("title");
    plat::InstanceLock* second = plat::CreateInstanceLock("title");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    EXPECT_TRUE(plat::TryAcquireInstanceLock(first));
    EXPECT_TRUE(plat::TryAcquireInstanceLock(first)) << "a holder asking again keeps it";
    EXPECT_FALSE(plat::TryAcquireInstanceLock(second));

    plat::CloseInstanceLock(first);
    EXPECT_TRUE(plat::TryAcquireInstanceLock(second));
    plat::CloseInstanceLock(second);
}

TEST_F(InstanceLockTest, ProcessEndReleasesTheLockWithoutClosing)
{
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    // The parent makes its own handle after the fork, so the child inherits nothing of it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plat::InstanceLock* held = plat::CreateInstanceLock("title");
        const char ok = plat::TryAcquireInstanceLock(held) ? 'y' : 'n';
        (void)!write(toParent[1], &ok, 1);
        char go;
        (void)!read(toChild[0], &go, 1);
        _exit(0); // ends holding the lock, without closing it
    }
    char ok = 0;
    // The read blocks until the child has tried the lock, so the parent's attempt below meets a
    // held lock.
    ASSERT_EQ(read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    plat::InstanceLock* mine = plat::CreateInstanceLock("title");
    EXPECT_FALSE(plat::TryAcquireInstanceLock(mine));
    const char go = 'x';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    // The child's lock is certain to be gone only once its end has been waited for.
    waitpid(child, &status, 0);
    EXPECT_TRUE(plat::TryAcquireInstanceLock(mine));
    plat::CloseInstanceLock(mine);
    for (int fd : { toParent[0], toParent[1], toChild[0], toChild[1] })
        close(fd);
}

TEST_F(InstanceLockTest, UnopenableLockFileGivesNull)
{
    setenv("VALNERIA_LOCK_PATH", (dir / "missing" / "game.lock").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::CreateInstanceLock("title"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing"), std::string::npos);
    EXPECT_FALSE(plat::TryAcquireInstanceLock(nullptr));
}

TEST(InstanceLockPath, NamedFromTheTitleUnlessOverridden)
{
    // The variable would win over the title, so it has to be gone first.
    unsetenv("VALNERIA_LOCK_PATH");
    const std::string a = plat::InstanceLockPath("ヴァルネリア体験版v2");
    const std::string b = plat::InstanceLockPath("ヴァルネリア体験版v3");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, plat::InstanceLockPath("ヴァルネリア体験版v2"));
    // With its last occurrence five characters from the end, ".lock" is the suffix.
    EXPECT_EQ(a.rfind(".lock"), a.size() - 5);

    setenv("VALNERIA_LOCK_PATH", "/somewhere/else.lock", 1);
    EXPECT_EQ(plat::InstanceLockPath("ヴァルネリア体験版v2"), "/somewhere/else.lock");
    unsetenv("VALNERIA_LOCK_PATH");
}

} // namespace
