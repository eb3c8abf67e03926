/*
 * Keeps a second instance out with an exclusive flock on a file whose path is derived from the
 * given name. Creating the lock only opens the file; acquiring is a separate step that can be
 * retried. The kernel drops the lock when the process ends, so a file left behind does not block
 * the next start.
 */
#include "platform/os/instance_lock.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

struct InstanceLock {
    int fd = -1;
    bool held = false;
};

namespace {

uint64_t Fnv1a64(const char* text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        hash ^= *p;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string LockDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access(runtime, W_OK) == 0)
        return runtime;
    return "/tmp";
}

} // namespace

std::string InstanceLockPath(const char* nameCp932)
{
    const char* overridden = std::getenv("VALNERIA_LOCK_PATH");
    if (overridden && *overridden)
        return overridden;
    char file[64];
    // Hashing turns any name, slashes included, into 16 hex digits, so the file part is always 31
    // characters. Processes exclude each other only if they compute the same path.
    std::snprintf(file, sizeof file, "/valneria-%016" PRIx64 ".lock", Fnv1a64(nameCp932 ? nameCp932 : ""));
    return LockDirectory() + file;
}

InstanceLock* CreateInstanceLock(const char* nameCp932)
{
    const std::string path = InstanceLockPath(nameCp932);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "instance lock %s: %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    return new InstanceLock { fd, false };
}

bool TryAcquireInstanceLock(InstanceLock* lock)
{
    if (!lock)
        return false;
    // Once held, further calls return true without another system call.
    if (!lock->held) {
        int result;
        // LOCK_NB makes a lock held elsewhere fail at once instead of waiting; only an
        // interrupting signal causes a retry.
        while ((result = flock(lock->fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
        lock->held = result == 0;
    }
    return lock->held;
}

void CloseInstanceLock(InstanceLock* lock)
{
    if (!lock)
        return;
    if (lock->held)
        flock(lock->fd, LOCK_UN);
    close(lock->fd);
    delete lock;
}

} // namespace plat
