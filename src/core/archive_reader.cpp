/*
 * Opens an archive, takes its stamp and header from one descriptor, and serves entries and member
 * bytes through positioned reads, which share no file position. The constructor bounds the entry
 * count by the file's size. Both ways of reading entries pass the raw bytes through Check, which
 * sets the size to 0 for entries the file cannot hold. ReadData expects an entry that has been
 * through Check, since it tests only for a size above 0.
 */
#include "core/archive_reader.h"

#include "core/little_endian.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ArchiveFileStamp ToStamp(const struct stat& info)
{
    return { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), info.st_size,
        info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec };
}

// Reads exactly `size` bytes at `offset`.
bool ReadFully(int fd, void* buffer, std::int64_t size, std::int64_t offset)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(fd, out, static_cast<std::size_t>(size), offset);
        // pread may return fewer bytes than asked, so the loop continues from where it stopped. A
        // result of 0 means the file ended early and fails like an error.
        if (got <= 0)
            return false;
        out += got;
        size -= got;
        offset += got;
    }
    return true;
}

} // namespace

std::optional<ArchiveFileStamp> StampArchiveFile(const char* path)
{
    struct stat info { };
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return ToStamp(info);
}

ArchiveReader::ArchiveReader(const char* path)
{
    fd_ = open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // Examined through the descriptor, not the path, so the stamp describes the file being read
    // even if the path is replaced meanwhile.
    struct stat info { };
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd_);
        fd_ = -1;
        return;
    }
    stamp_ = ToStamp(info);
    std::uint8_t header[kArchiveHeaderSize];
    if (!ReadFully(fd_, header, kArchiveHeaderSize, 0))
        return;
    hasHeader_ = true;
    declaredCount_ = ReadLittleEndianInt32(header);
    dataBase_ = ReadLittleEndianInt32(header + 4);
    // A file of 300 bytes holds (300 - 8) / 136 = 2 whole entries, so a declared count of 5 is cut
    // to 2.
    const std::int64_t wholeEntries = (stamp_.size - kArchiveHeaderSize) / kArchiveEntrySize;
    count_ = declaredCount_ <= 0
        ? 0
        : static_cast<std::int32_t>(std::min<std::int64_t>(declaredCount_, wholeEntries));
}

ArchiveReader::~ArchiveReader()
{
    if (fd_ >= 0)
        close(fd_);
}

std::optional<CheckedEntry> ArchiveReader::ReadEntry(std::int32_t index) const
{
    if (index < 0 || index >= count_)
        return std::nullopt;
    std::uint8_t raw[kArchiveEntrySize];
    if (!ReadFully(
            fd_, raw, kArchiveEntrySize, kArchiveHeaderSize + std::int64_t { kArchiveEntrySize } * index))
        return std::nullopt;
    return Check(raw);
}

std::vector<CheckedEntry> ArchiveReader::ReadDirectory() const
{
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(count_) * kArchiveEntrySize);
    // With a count of 0, as after a failed open, ReadFully succeeds without touching the
    // descriptor. A failed read drops the whole directory rather than part of it.
    if (!ReadFully(fd_, raw.data(), static_cast<std::int64_t>(raw.size()), kArchiveHeaderSize))
        return {};
    std::vector<CheckedEntry> entries;
    entries.reserve(static_cast<std::size_t>(count_));
    for (std::int32_t i = 0; i < count_; ++i)
        entries.push_back(Check(raw.data() + std::size_t { kArchiveEntrySize } * i));
    return entries;
}

ArchiveBuffer ArchiveReader::ReadData(const ArchiveEntry& entry) const
{
    if (fd_ < 0 || entry.size <= 0)
        return nullptr;
    // The trailing () zeroes the buffer, padding included: a 33-byte member gets 64 bytes, the
    // last 31 zero. With nothrow, a failed allocation becomes a null result.
    ArchiveBuffer buffer(new (std::nothrow) std::uint8_t[ArchiveBufferSize(entry.size)]());
    if (!buffer || !ReadFully(fd_, buffer.get(), entry.size, std::int64_t { dataBase_ } + entry.offset))
        return nullptr;
    return buffer;
}

CheckedEntry ArchiveReader::Check(const std::uint8_t* raw) const
{
    CheckedEntry checked;
    ArchiveEntry& entry = checked.entry;
    checked.declaredSize = entry.size = ReadLittleEndianInt32(raw);
    entry.offset = ReadLittleEndianInt32(raw + 4);
    std::memcpy(entry.name, raw + 8, kArchiveNameSize);
    checked.named = std::memchr(entry.name, '\0', kArchiveNameSize) != nullptr;
    // Summed in 64 bits so that large 32-bit fields cannot wrap. With data base 1000, offset 200
    // and size 50 the member ends at 1250, which fits a file of 1250 bytes but not one of 1249.
    const std::int64_t start = std::int64_t { dataBase_ } + entry.offset;
    if (!checked.named) {
        // Cleared so that the name is a terminated string even here; ReportEntry converts it
        // before looking at the damage.
        std::memset(entry.name, 0, kArchiveNameSize);
        checked.damage = EntryDamage::Unterminated;
    } else if (entry.size < 0) {
        checked.damage = EntryDamage::NegativeSize;
    } else if (entry.size > 0 && (dataBase_ < 0 || entry.offset < 0 || start + entry.size > stamp_.size)) {
        checked.damage = EntryDamage::OutsideFile;
    }
    if (checked.damage != EntryDamage::None)
        entry.size = 0;
    return checked;
}
