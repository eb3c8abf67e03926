#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reading the start of a file, and writing a file so that it is never lost: what the save
// slots stand on.
namespace plat {

// Why a file operation failed: the step that failed ("cannot be opened", ...) and the system's
// error number; no step when nothing failed.
struct FileFailure {
    const char* step = nullptr;
    int error = 0;

    explicit operator bool() const { return step != nullptr; }
};

// The first `limit` bytes of the file at `path`, fewer when the file is shorter. A file that
// cannot be opened or read fails ("cannot be opened", "cannot be read") and leaves `bytes` empty.
FileFailure ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes);

// Makes the folder at `path` when it is missing and flushes its parent's entry of it. Fails
// ("the folder cannot be made") when it cannot be made, or when something else than a folder
// stands in its place.
FileFailure MakeFolder(const std::string& path);

// What a durable write did: the failure, and whether the rename lasts across a power loss.
struct DurableWrite {
    FileFailure failure;
    // The new file is in place but its folder could not be flushed: a power loss may still
    // bring the old file back. Only when there is no failure.
    FileFailure unflushedFolder;
};

// Writes `bytes` as the file at `path` so that a crash, a full disk or a power loss at any
// instant leaves either the old file or the new one, whole:
//   1. the bytes go to "<path>.tmp" in the same folder (created, or truncated when a crash left
//      one behind),
//   2. which is flushed to the disk and closed, each checked,
//   3. then renamed over `path` (the only step that touches `path`),
//   4. and the folder is flushed, so that the rename lasts.
// A failure in steps 1-3 ("the temporary file cannot be made", "... written", "... flushed",
// "... closed", "the temporary file cannot replace the file") leaves the old file as it was and
// removes the temporary file. The folder must exist (MakeFolder).
DurableWrite WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace plat
