/*
 * Runs a function in a forked child with its own working folder and stderr file. The parent keeps
 * the pid, and Running collects the exit status once the child has ended. WaitForExit and
 * TermSignal decode that status, so TermSignal gives 0 until one of the other two has collected
 * it.
 */
#include "child_process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

ChildProcess::ChildProcess(const std::filesystem::path& folder, std::function<int()> body)
    : errPath_((folder / ("stderr-" + std::to_string(counter_++))).string())
{
    const std::string workDir = folder.string();
    // Text still buffered at the fork would be copied into the child and written again when it
    // exits.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_ = fork();
    if (pid_ != 0)
        return;
    // Opened before chdir, so that a relative folder still resolves.
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0 || chdir(workDir.c_str()) != 0)
        _exit(126);
    // Ends as a program's main does, with the handlers of exit.
    std::exit(body());
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::Signal(int sig) const
{
    // After a failed fork pid_ is -1, which kill takes as every process it may signal.
    if (pid_ > 0)
        kill(pid_, sig);
}

bool ChildProcess::Running()
{
    if (pid_ <= 0)
        return false;
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_)
        exited_ = true;
    return !exited_;
}

int ChildProcess::WaitForExit(int limitSeconds)
{
    testsupport::WaitUntil([this] { return !Running(); }, 5, limitSeconds);
    return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int ChildProcess::TermSignal() const
{
    return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

std::string ChildProcess::StderrText() const
{
    std::ifstream in(errPath_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace e2e
