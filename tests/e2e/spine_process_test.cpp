#include "driver/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The game binary started in a temp directory, headless, with its own instance lock.
class GameProcess : public e2e::ChildProcess {
public:
    GameProcess(const testsupport::TempDir& dir, const std::string& replayFile,
        const std::string& videoDriver = "dummy")
        : ChildProcess(dir.path(), [env = Environment(dir, replayFile, videoDriver)]() mutable {
            std::vector<char*> envp;
            for (std::string& entry : env)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            char* const argv[] = { const_cast<char*>(VALNERIA_GAME_BINARY), nullptr };
            execve(VALNERIA_GAME_BINARY, argv, envp.data());
            _exit(127);
            return 127;
        })
    {
    }

private:
    static std::vector<std::string> Environment(
        const testsupport::TempDir& dir, const std::string& replayFile, const std::string& videoDriver)
    {
        std::vector<std::string> env = { "SDL_VIDEODRIVER=" + videoDriver, "SDL_AUDIODRIVER=dummy",
            "VALNERIA_NONINTERACTIVE=1", "VALNERIA_LOCK_PATH=" + (dir / "instance.lock").string() };
        if (!replayFile.empty())
            env.push_back("VALNERIA_INPUT_REPLAY=" + replayFile);
        for (const char* keep : { "PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" }) {
            if (const char* value = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + value);
        }
        return env;
    }
};

// Whether some process holds an flock on the file, read from /proc/locks without taking
// the lock (which could make the game's own attempt fail).
bool LockIsHeld(const std::string& path)
{
    struct stat st { };
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    }
    return false;
}

class GameProcessTest : public testing::Test {
protected:
    // Waits until the game holds its instance lock, which it takes once it catches the
    // termination signals; false when it ended (or hung) before that.
    bool WaitUntilRunning(GameProcess& game)
    {
        const std::string lock = (dir / "instance.lock").string();
        testsupport::WaitUntil([&] { return LockIsHeld(lock) || !game.Running(); });
        return LockIsHeld(lock);
    }

    std::string Replay(const std::string& text)
    {
        dir.write("keys.replay", text);
        return (dir / "keys.replay").string();
    }

    testsupport::TempDir dir;
};

TEST_F(GameProcessTest, EscapeEndsTheGameWithExitCodeZero)
{
    GameProcess game(dir, Replay("10\n3 1\n"));
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(), 0) << game.StderrText();
}

TEST_F(GameProcessTest, NoWindowMeansExitCodeOne)
{
    GameProcess game(dir, Replay("3 1\n"), "no-such-video-driver");
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.WaitForExit(), 1) << game.StderrText();
}

TEST_F(GameProcessTest, TerminationRequestTakesTheClosePath)
{
    // Holds no key for a long while: only the signal ends it.
    GameProcess game(dir, Replay("100000000\n"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitUntilRunning(game)) << game.StderrText();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(), 0) << game.StderrText();
}

TEST_F(GameProcessTest, SecondCopyEndsAtOnceWithExitCodeOneAndSaysNothing)
{
    GameProcess first(dir, Replay("100000000\n"));
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitUntilRunning(first)) << first.StderrText();

    GameProcess second(dir, "");
    EXPECT_EQ(second.WaitForExit(), 1);
    EXPECT_EQ(second.StderrText(), "");
    EXPECT_TRUE(first.Running());

    first.Signal(SIGINT);
    EXPECT_EQ(first.WaitForExit(), 0);

    // With the first copy gone the lock is free again.
    GameProcess third(dir, Replay("3 1\n"));
    EXPECT_EQ(third.WaitForExit(), 0) << third.StderrText();
}

} // namespace
