/*
 * Forks a child that enters its own mount namespace, mounts a tmpfs of the given size there and
 * runs the caller's code on it, handing the result back as an exit code. The parent's mounts stay
 * untouched, and FillDisk can then use up the space for real.
 */
#include "support/small_file_system.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

bool Put(const char* file, const std::string& text)
{
    FILE* f = std::fopen(file, "w");
    if (!f)
        return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    // fputs only fills a buffer, so a refused write may show up first in fclose, which runs
    // whatever fputs returned.
    return std::fclose(f) == 0 && written;
}

// A mount namespace of this process's own in which it may mount.
bool OwnMountNamespace()
{
    if (getuid() == 0)
        return unshare(CLONE_NEWNS) == 0;
    // Read before unshare, since inside a new user namespace without a map the process no longer
    // sees its real ids.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // An unprivileged process may write gid_map only once setgroups is denied. User 1000 writes "0
    // 1000 1" and so becomes root inside the namespace.
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && Put("/proc/self/setgroups", "deny")
        && Put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
        && Put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

bool Mount(const std::string& at, std::size_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes);
    // Making the whole tree private first keeps the tmpfs from propagating to the parent's
    // namespace.
    return OwnMountNamespace() && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

} // namespace

int RunOnSmallFileSystem(const std::string& at, std::size_t bytes, const std::function<int()>& body)
{
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int code = Mount(at, bytes) ? body() : kCannotMount;
        // _exit skips the stdio flush, and also the exit handlers inherited from the test program.
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool FillDisk(const std::string& name)
{
    const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0)
        return errno == ENOSPC;
    const char block[512] = {};
    while (write(file, block, sizeof block) > 0) // the last one may go in part
        ;
    // Taken before close, which may overwrite errno.
    const bool full = errno == ENOSPC;
    close(file);
    return full;
}

} // namespace testsupport
