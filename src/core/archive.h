#pragma once

#include <cstdint>
#include <memory>

// The two read-only resource archives "data/Data1.dat" and "data/Data2.dat".
//
// Layout (32-bit little-endian signed integers):
//   0            entry count (0 or less: no members)
//   4            data base, the file offset that member offsets count from
//   8 + 136 * i  entry i: size, offset from the data base, name[128] (Shift-JIS, "/", NUL-terminated)
// Members are looked up by exact name; the first entry of a name wins.

inline constexpr std::int32_t kArchiveHeaderSize = 8;
inline constexpr std::int32_t kArchiveEntrySize = 136;
inline constexpr std::int32_t kArchiveNameSize = 128;
inline constexpr std::int32_t kArchiveBufferAlignment = 32;
inline constexpr int kArchiveCount = 2;

struct ArchiveHeader {
    std::int32_t count = 0;
    std::int32_t dataBase = 0;
};

struct ArchiveEntry {
    std::int32_t size = 0;
    std::int32_t offset = 0;
    char name[kArchiveNameSize] = {};
};
static_assert(sizeof(ArchiveHeader) == kArchiveHeaderSize);
static_assert(sizeof(ArchiveEntry) == kArchiveEntrySize);

// A member's bytes. The buffer is the member's size rounded up to a multiple of 32 bytes;
// the bytes past the size are zero. Freed by the owner (release() hands it on).
using ArchiveBuffer = std::unique_ptr<std::uint8_t[]>;

// Bytes allocated for a member of `size` bytes.
constexpr std::int64_t ArchiveBufferSize(std::int32_t size)
{
    return (static_cast<std::int64_t>(size) + kArchiveBufferAlignment - 1)
        & ~std::int64_t { kArchiveBufferAlignment - 1 };
}

// One member read into memory by cArchive::Load.
struct ArchiveFile {
    ArchiveBuffer data;
    std::int32_t size = 0;
    char name[kArchiveNameSize] = {};
};

// How lookups find an entry. Directory (the default) reads an archive's directory once and
// keeps it while the file's identity, size and change times stay the same; Scan reads the
// entries one by one from the file on every lookup. Both give the same results.
enum class ArchiveLookup { Directory, Scan };

class ArchiveDirectory;

// The reader of the two archives. Each operation examines the selected file afresh, so the
// index may change freely between calls. Fields of the file are checked: what the file cannot
// hold reads as absent, and the damage is reported on stderr once for each version of a file.
class cArchive {
public:
    static constexpr const char* kFileNames[kArchiveCount] = { "data/Data1.dat", "data/Data2.dat" };

    cArchive();
    ~cArchive();
    cArchive(const cArchive&) = delete;
    cArchive& operator=(const cArchive&) = delete;

    // Reads the member `name` ("\\" counts as "/") into a new buffer. False, with `out` left
    // untouched, when there is no such member, it is empty or its data cannot be read.
    bool Load(ArchiveFile& out, const char* name);

    // The first entry named `name` and its index; when absent, size 0 and index 0. An entry
    // that the file cannot hold reads with size 0.
    void FindEntry(ArchiveEntry& entry, const char* name, std::int32_t& index);

    // Directory entry `index`; outside the directory, an entry of size 0 with an empty name.
    void ReadEntry(ArchiveEntry& entry, std::int32_t index);

    // A new buffer with the bytes of member `index`, or null when it cannot be read.
    ArchiveBuffer ReadEntryData(std::int32_t index);

    void SetLookup(ArchiveLookup lookup) { lookup_ = lookup; }
    ArchiveLookup GetLookup() const { return lookup_; }

    // 0 selects "data/Data1.dat", 1 "data/Data2.dat". Callers reading from the second archive
    // set 1 just before the load and 0 right after. Any other value selects no archive.
    std::int32_t archiveIndex = 0;

private:
    struct FileState;

    const char* SelectedFileName() const;
    FileState* SelectedFile();
    // The selected archive's directory, read again when the file has changed; null when the
    // file cannot be opened.
    const ArchiveDirectory* Directory();
    // Reports the damage of the selected file, once for each version of it.
    void ReportDamageOnce();

    ArchiveLookup lookup_ = ArchiveLookup::Directory;
    std::unique_ptr<FileState> files_[kArchiveCount];
};

cArchive& GetArchive();
