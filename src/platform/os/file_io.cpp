/*
 * Reads and replaces files with POSIX calls, reporting a failure as the step's text plus errno.
 * Descriptors close themselves on every return path. A durable write goes through ReplaceFile,
 * which does everything up to the rename, and then SyncFolder, whose failure is reported
 * separately because the new file is already in place.
 */
#include "platform/os/file_io.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return fd_; }
    // Closes now; false when the close reported an error.
    bool Close()
    {
        const int fd = fd_;
        // Forgetting the number first keeps the destructor from closing it again, when it might
        // already belong to another open file.
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

FileFailure Failed(const char* step)
{
    // Must run directly after the failed call, before anything else can change errno. On a return,
    // the value is built before local descriptors are closed.
    return { step, errno };
}

// Reads until `size` bytes or the end of the file; false on a read error.
bool ReadUpTo(int fd, std::uint8_t* out, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, out + got, size - got);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // read may deliver less than asked, so the loop goes on until the buffer is full or a read
        // returns 0.
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A partial write continues where it stopped: if 4 of 10 bytes are taken, the next call
        // offers the remaining 6.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the folder's entries (a new name, a rename) durable.
FileFailure SyncFolder(const std::string& path)
{
    Descriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() < 0 || fsync(folder.fd()) != 0)
        return Failed("the folder cannot be flushed");
    return {};
}

// The folder holding `path`: everything before its last "/", or "." without one.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "saves/a" gives "saves", while "/a" gives "/" because cutting at position 0 would leave an
    // empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Steps 1-3 of WriteFileDurably.
FileFailure ReplaceFile(
    const std::string& path, const std::string& temporary, std::span<const std::uint8_t> bytes)
{
    Descriptor out(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.fd() < 0)
        return Failed("the temporary file cannot be made");
    if (!WriteAll(out.fd(), bytes.data(), bytes.size()))
        return Failed("the temporary file cannot be written");
    // The contents must reach the disk before the rename; otherwise a power loss could leave the
    // new name on incomplete data.
    if (fsync(out.fd()) != 0)
        return Failed("the temporary file cannot be flushed");
    // Closed explicitly because the destructor discards the error that close can report.
    if (!out.Close())
        return Failed("the temporary file cannot be closed");
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return Failed("the temporary file cannot replace the file");
    return {};
}

} // namespace

FileFailure ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0)
        return Failed("cannot be opened");
    // The full limit is allocated before reading, even for a short file, so the limit sets the
    // memory cost.
    std::vector<std::uint8_t> read(limit);
    std::size_t got = 0;
    if (!ReadUpTo(file.fd(), read.data(), read.size(), got))
        return Failed("cannot be read");
    read.resize(got);
    bytes = std::move(read);
    return {};
}

FileFailure MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0) {
        // The new folder's name lasts once its parent is flushed; it works without.
        SyncFolder(FolderOf(path));
        return {};
    }
    // An existing name is accepted only if it turns out to be a folder; stat follows links, so a
    // link to a folder counts.
    if (errno != EEXIST)
        return Failed("the folder cannot be made");
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return Failed("the folder cannot be made");
    // No call has failed at this point, so errno would be stale and the error number is given
    // directly.
    if (!S_ISDIR(info.st_mode))
        return { "the folder cannot be made", ENOTDIR };
    return {};
}

DurableWrite WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::string temporary = path + ".tmp";
    DurableWrite result;
    result.failure = ReplaceFile(path, temporary, bytes);
    if (result.failure) {
        // The failure is already stored in result, so unlink can change errno, or find nothing to
        // remove, without affecting the report.
        unlink(temporary.c_str());
        return result;
    }
    result.unflushedFolder = SyncFolder(FolderOf(path));
    return result;
}

} // namespace plat
