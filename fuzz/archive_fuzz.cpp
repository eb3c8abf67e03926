// The resource archive: the input is a whole "data/Data1.dat". Its directory is walked with both
// lookups; every entry is read, its data read by index, and every named entry found and loaded by
// name (a load finds the name with its backslashes made slashes). Both lookups must give the same results,
// and every buffer handed out must hold exactly the file's bytes of its entry followed by zeros.
#include "core/archive.h"
#include "core/archive_reader.h"
#include "core/text_utils.h"
#include "fuzz_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kPath = cArchive::kFileNames[0];

// What one lookup made of the file, for comparing the two.
struct Walk {
    std::vector<std::string> entries; // size, offset and name of each entry as read
    std::vector<std::string> loads; // each entry's name, found index and loaded size

    bool operator==(const Walk&) const = default;
};

std::string Describe(const ArchiveEntry& entry)
{
    return std::to_string(entry.size) + " " + std::to_string(entry.offset) + " "
        + std::string(entry.name, strnlen(entry.name, kArchiveNameSize));
}

// The buffer holds the file's `size` bytes at `start`, then zeros up to its rounded size.
void CheckBuffer(const fuzz::Bytes& file, std::int64_t start, std::int32_t size, const std::uint8_t* buffer)
{
    FUZZ_CHECK(size > 0 && start >= 0 && start + size <= static_cast<std::int64_t>(file.size()));
    FUZZ_CHECK(std::memcmp(buffer, file.data() + start, static_cast<std::size_t>(size)) == 0);
    for (std::int64_t i = size; i < ArchiveBufferSize(size); ++i)
        FUZZ_CHECK(buffer[i] == 0);
}

Walk WalkArchive(ArchiveLookup lookup, const fuzz::Bytes& file)
{
    cArchive archive;
    archive.SetLookup(lookup);
    const ArchiveReader reader(kPath);
    const std::int64_t dataBase = reader.DataBase();
    Walk walk;
    // One index on each side of the directory too.
    for (std::int32_t i = -1; i <= reader.EntryCount(); ++i) {
        ArchiveEntry entry;
        archive.ReadEntry(entry, i);
        walk.entries.push_back(Describe(entry));
        if (ArchiveBuffer data = archive.ReadEntryData(i))
            CheckBuffer(file, dataBase + entry.offset, entry.size, data.get());
        if (entry.name[0] == '\0')
            continue;
        ArchiveEntry found;
        std::int32_t index = -1;
        archive.FindEntry(found, entry.name, index);
        FUZZ_CHECK(index >= 0 && index <= i && std::strcmp(found.name, entry.name) == 0);
        // Load takes each single-byte "\\" of the name as "/".
        char request[kArchiveNameSize];
        std::strcpy(request, entry.name);
        ConvertBackslashesToSlashes(request);
        archive.FindEntry(found, request, index);
        ArchiveFile loaded;
        const bool ok = archive.Load(loaded, entry.name);
        FUZZ_CHECK(ok == (found.size > 0));
        if (ok) {
            FUZZ_CHECK(loaded.size == found.size && std::strcmp(loaded.name, request) == 0);
            CheckBuffer(file, dataBase + found.offset, loaded.size, loaded.data.get());
        }
        walk.loads.push_back(std::string(entry.name) + " " + std::to_string(index) + " "
            + std::to_string(ok ? loaded.size : 0));
    }
    return walk;
}

void WalkBothLookups(const fuzz::Bytes& file)
{
    fuzz::Folder().write(kPath, file);
    const Walk directory = WalkArchive(ArchiveLookup::Directory, file);
    const Walk scan = WalkArchive(ArchiveLookup::Scan, file);
    FUZZ_CHECK(directory == scan);
}

} // namespace

FUZZ_TARGET(WalkBothLookups)
