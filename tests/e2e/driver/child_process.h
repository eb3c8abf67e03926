#pragma once

#include "support/wait_until.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

// A child process of a test or of the soak: forked, it moves into its working folder, sends
// its stderr to a file there and runs its body, then exits (as from main) with its result. Whatever the
// child needs is prepared before the fork. The process is killed if it still runs when the
// object goes.
namespace e2e {

class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& folder, std::function<int()> body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Signal(int sig) const;

    // Reaps the process once it has ended; false when it could not be started.
    bool Running();
    // Waits for the process to end, however long it takes; the limit only ends the wait on
    // a hang. The exit code, or -1 when the process had not ended within the limit (it then
    // still runs), ended through a signal or could not be started.
    int WaitForExit(int limitSeconds = testsupport::kHangGuardSeconds);
    // The signal that ended the process, 0 when it exited or still runs.
    int TermSignal() const;

    std::string StderrText() const;

private:
    static inline int counter_ = 0;
    std::string errPath_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

} // namespace e2e
