#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// The game binary started in a temp directory, headless, with its own instance lock.
class GameProcess {
public:
    GameProcess(const testsupport::TempDir& dir, const std::string& replayFile,
        const std::string& videoDriver = "dummy")
        : errPath_((dir / ("stderr-" + std::to_string(counter++))).string())
    {
        // Everything the child needs is prepared before the fork.
        std::vector<std::string> env = { "SDL_VIDEODRIVER=" + videoDriver, "SDL_AUDIODRIVER=dummy",
            "VALNERIA_NONINTERACTIVE=1", "VALNERIA_LOCK_PATH=" + (dir / "instance.lock").string() };
        if (!replayFile.empty())
            env.push_back("VALNERIA_INPUT_REPLAY=" + replayFile);
        for (const char* keep : { "PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" }) {
            if (const char* value = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + value);
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* const argv[] = { const_cast<char*>(VALNERIA_GAME_BINARY), nullptr };
        const std::string workDir = dir.path().string();

        pid_ = fork();
        if (pid_ != 0)
            return;
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(err, STDERR_FILENO) < 0 || chdir(workDir.c_str()) != 0)
            _exit(126);
        execve(VALNERIA_GAME_BINARY, argv, envp.data());
        _exit(127);
    }
    ~GameProcess()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    void signal(int sig) const { kill(pid_, sig); }

    // The exit code, or -1 when the process had not ended within the limit or ended
    // through a signal.
    int waitForExit(int limitSeconds = 30)
    {
        const time_t deadline = time(nullptr) + limitSeconds;
        while (running()) {
            if (time(nullptr) > deadline)
                return -1;
            usleep(5000);
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    // Reaps the process once it has ended.
    bool running()
    {
        if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_)
            exited_ = true;
        return !exited_;
    }

    std::string stderrText() const
    {
        const auto bytes = testsupport::readFile(errPath_);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    static inline int counter = 0;
    std::string errPath_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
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
    // termination signals.
    bool WaitUntilRunning(GameProcess& game)
    {
        for (int i = 0; i < 2000; ++i) {
            if (LockIsHeld((dir / "instance.lock").string()))
                return true;
            if (!game.running())
                return false;
            usleep(5000);
        }
        return false;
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
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitForExit(), 0) << game.stderrText();
}

TEST_F(GameProcessTest, NoWindowMeansExitCodeOne)
{
    GameProcess game(dir, Replay("3 1\n"), "no-such-video-driver");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitForExit(), 1) << game.stderrText();
}

TEST_F(GameProcessTest, TerminationRequestTakesTheClosePath)
{
    // Holds no key for a long while: only the signal ends it.
    GameProcess game(dir, Replay("100000000\n"));
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(WaitUntilRunning(game)) << game.stderrText();
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitForExit(), 0) << game.stderrText();
}

TEST_F(GameProcessTest, SecondCopyEndsAtOnceWithExitCodeOneAndSaysNothing)
{
    GameProcess first(dir, Replay("100000000\n"));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(WaitUntilRunning(first)) << first.stderrText();

    GameProcess second(dir, "");
    EXPECT_EQ(second.waitForExit(10), 1);
    EXPECT_EQ(second.stderrText(), "");
    EXPECT_TRUE(first.running());

    first.signal(SIGINT);
    EXPECT_EQ(first.waitForExit(), 0);

    // With the first copy gone the lock is free again.
    GameProcess third(dir, Replay("3 1\n"));
    EXPECT_EQ(third.waitForExit(), 0) << third.stderrText();
}

} // namespace
