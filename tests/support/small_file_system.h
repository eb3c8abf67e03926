#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace testsupport {

// The exit code of RunOnSmallFileSystem's child when no such file system can be made here.
constexpr int kCannotMount = 77;

// Runs `body` in a child process in which a memory file system of `bytes` is mounted at the
// folder `at`, in a mount namespace of the child's own (directly as root, else through a user
// namespace): a disk that can really be filled. Returns body's result as the child's exit code,
// kCannotMount when the file system cannot be mounted here, -1 when the child did not exit.
int RunOnSmallFileSystem(const std::string& at, std::size_t bytes, const std::function<int()>& body);

// Writes a file `name` until the disk holding it is full: true when the last write failed for a
// full disk (ENOSPC).
bool FillDisk(const std::string& name);

} // namespace testsupport
