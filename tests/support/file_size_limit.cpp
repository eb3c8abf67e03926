/*
 * Caps the process's file size while an object lives; the signal is ignored before the limit drops
 * and restored after it rises.
 */
#include "support/file_size_limit.h"

namespace testsupport {

FileSizeLimit::FileSizeLimit(std::size_t bytes)
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction_);
    getrlimit(RLIMIT_FSIZE, &previousLimit_);
    rlimit limit = previousLimit_;
    // Only the soft limit moves: an unprivileged process could not raise a lowered hard limit
    // again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &previousLimit_);
    sigaction(SIGXFSZ, &previousAction_, nullptr);
}

} // namespace testsupport
