#pragma once

#include "core/archive.h"

#include <cstdint>
#include <optional>
#include <vector>

// What identifies one version of an archive file: a rewritten or replaced file differs in at
// least one field.
struct ArchiveFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const ArchiveFileStamp&) const = default;
};

// The stamp of the file at `path`, or nothing when it cannot be examined.
std::optional<ArchiveFileStamp> StampArchiveFile(const char* path);

// A directory entry as read, checked against the file that holds it: an entry whose size is
// 0 or less, or whose data lies outside the file, has size 0; an entry whose name has no NUL
// within its 128 bytes has size 0, an empty name and `named` false, and matches nothing.
enum class EntryDamage { None, NegativeSize, OutsideFile, Unterminated };

struct CheckedEntry {
    ArchiveEntry entry;
    bool named = false;
    EntryDamage damage = EntryDamage::None;
    std::int32_t declaredSize = 0; // the size field as stored
};

// One open archive file, read with positioned reads. The header's count is bounded by the
// number of whole entries the file holds; a file without a whole header has no entries.
class ArchiveReader {
public:
    explicit ArchiveReader(const char* path);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const ArchiveFileStamp& Stamp() const { return stamp_; }
    std::int32_t EntryCount() const { return count_; }
    // What the header says, for reporting damage: whether the file holds the whole header,
    // its count and its data base.
    bool HasHeader() const { return hasHeader_; }
    std::int32_t DeclaredCount() const { return declaredCount_; }
    std::int32_t DataBase() const { return dataBase_; }

    // Entry `index`, or nothing when it lies outside the directory or cannot be read.
    std::optional<CheckedEntry> ReadEntry(std::int32_t index) const;

    // The whole directory in one read.
    std::vector<CheckedEntry> ReadDirectory() const;

    // The bytes of a checked entry of size above 0 in a zeroed buffer of
    // ArchiveBufferSize(size) bytes, or null when they cannot all be read.
    ArchiveBuffer ReadData(const ArchiveEntry& entry) const;

private:
    CheckedEntry Check(const std::uint8_t* raw) const;

    int fd_ = -1;
    ArchiveFileStamp stamp_;
    bool hasHeader_ = false;
    std::int32_t declaredCount_ = 0;
    std::int32_t count_ = 0;
    std::int32_t dataBase_ = 0;
};
