#pragma once

#include <csignal>
#include <cstddef>
#include <sys/resource.h>

namespace testsupport {

// While it lives, no file this process writes grows past `bytes`: a write beyond fails with
// EFBIG, as a write to a full disk fails (the signal such a write raises is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previousLimit_ {};
    struct sigaction previousAction_ { };
};

} // namespace testsupport
