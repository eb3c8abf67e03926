/*
 * Looks up and reads members of the archive that archiveIndex selects. lookup_ chooses between a
 * cached directory, rebuilt when the file's stamp no longer fits it, and a scan that reads each
 * entry from the file afresh. Member bytes are not cached: each read goes back to the file and
 * reads the entry again first. Damage is reported once per file stamp, which each archive's
 * FileState remembers.
 */
#include "core/archive.h"

#include "core/archive_directory.h"
#include "core/archive_report.h"
#include "core/text_utils.h"

#include <cstring>
#include <ctime>

namespace {

void MarkAbsent(ArchiveEntry& entry, std::int32_t& index)
{
    entry = ArchiveEntry {};
    index = 0;
}

// The name must end within kArchiveNameSize bytes, NUL included, which is what lets Load copy it
// with strcpy. The name must not be null.
bool IsRequestableName(const char* name)
{
    return strnlen(name, kArchiveNameSize) < static_cast<std::size_t>(kArchiveNameSize);
}

bool SameEntry(const ArchiveEntry& a, const ArchiveEntry& b)
{
    return a.size == b.size && a.offset == b.offset && std::memcmp(a.name, b.name, kArchiveNameSize) == 0;
}

std::int64_t WallClockSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// The entry count, read from the file afresh.
std::int32_t EntryCount(const char* path)
{
    return path ? ArchiveReader(path).EntryCount() : 0;
}

// One entry, read from the file afresh.
std::optional<CheckedEntry> ScanEntry(const char* path, std::int32_t index)
{
    if (!path)
        return std::nullopt;
    return ArchiveReader(path).ReadEntry(index);
}

// Member `index`'s bytes; null when they cannot be read or the entry is no longer `expected`.
ArchiveBuffer ReadMember(const char* path, std::int32_t index, const ArchiveEntry* expected)
{
    if (!path)
        return nullptr;
    const ArchiveReader reader(path);
    const std::optional<CheckedEntry> checked = reader.ReadEntry(index);
    // The file may have been replaced since the lookup, leaving another member at this index;
    // comparing size, offset and the whole name field catches that.
    if (!checked || (expected && !SameEntry(checked->entry, *expected)))
        return nullptr;
    return reader.ReadData(checked->entry);
}

} // namespace

// What is remembered for one archive file: its directory, if one has been read, and the stamp of
// the version last reported on.
struct cArchive::FileState {
    std::unique_ptr<ArchiveDirectory> directory;
    std::optional<ArchiveFileStamp> reported;

    void ReportOnce(const char* path, const ArchiveReader& reader, const std::vector<CheckedEntry>& entries)
    {
        if (reported == reader.Stamp())
            return;
        reported = reader.Stamp();
        ReportArchiveDamage(path, reader, entries);
    }
};

// Every archive gets its state up front, so SelectedFile returns null only for an index out of
// range.
cArchive::cArchive()
{
    for (auto& file : files_)
        file = std::make_unique<FileState>();
}

// Defined here because destroying the FileState pointers needs the complete type.
cArchive::~cArchive() = default;

const char* cArchive::SelectedFileName() const
{
    if (archiveIndex < 0 || archiveIndex >= kArchiveCount)
        return nullptr;
    return kFileNames[archiveIndex];
}

cArchive::FileState* cArchive::SelectedFile()
{
    return SelectedFileName() ? files_[archiveIndex].get() : nullptr;
}

// The returned pointer lasts only until a later call finds the file changed or unreadable, as the
// old directory is then destroyed.
const ArchiveDirectory* cArchive::Directory()
{
    FileState* file = SelectedFile();
    if (!file)
        return nullptr;
    const char* path = SelectedFileName();
    const std::optional<ArchiveFileStamp> stamp = StampArchiveFile(path);
    if (stamp && file->directory && file->directory->StandsFor(*stamp))
        return file->directory.get();
    // Dropped before the file is opened, so a failed open leaves no outdated directory behind.
    file->directory.reset();
    const ArchiveReader reader(path);
    if (!reader.IsOpen())
        return nullptr;
    file->directory = std::make_unique<ArchiveDirectory>(reader, WallClockSeconds());
    file->ReportOnce(path, reader, file->directory->Entries());
    return file->directory.get();
}

void cArchive::ReportDamageOnce()
{
    FileState* file = SelectedFile();
    if (!file)
        return;
    const char* path = SelectedFileName();
    const std::optional<ArchiveFileStamp> stamp = StampArchiveFile(path);
    // Comparing stamps first avoids reading the whole directory on each lookup once this version
    // has been reported.
    if (!stamp || stamp == file->reported)
        return;
    const ArchiveReader reader(path);
    if (reader.IsOpen())
        file->ReportOnce(path, reader, reader.ReadDirectory());
}

// Fills `out` only on success; on each failure path it keeps its old contents.
bool cArchive::Load(ArchiveFile& out, const char* name)
{
    if (!IsRequestableName(name))
        return false;
    char request[kArchiveNameSize];
    std::strcpy(request, name);
    ConvertBackslashesToSlashes(request);

    ArchiveEntry found;
    std::int32_t index = 0;
    FindEntry(found, request, index);
    // An absent name comes back as an empty entry, so the size decides; the index cannot, because
    // 0 is also the first member. A member stored with size 0 fails to load as well.
    if (found.size <= 0)
        return false;
    ArchiveBuffer data = ReadMember(SelectedFileName(), index, &found);
    if (!data)
        return false;
    out.data = std::move(data);
    out.size = found.size;
    std::memcpy(out.name, found.name, kArchiveNameSize);
    return true;
}

// Matches the name exactly as given; only Load turns backslashes into slashes beforehand.
void cArchive::FindEntry(ArchiveEntry& entry, const char* name, std::int32_t& index)
{
    MarkAbsent(entry, index);
    if (!IsRequestableName(name))
        return;
    if (lookup_ == ArchiveLookup::Directory) {
        const ArchiveDirectory* directory = Directory();
        const std::int32_t found = directory ? directory->Find(name) : -1;
        if (found >= 0) {
            entry = directory->Entry(found)->entry;
            index = found;
        }
        return;
    }
    ReportDamageOnce();
    const std::int32_t count = EntryCount(SelectedFileName());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::optional<CheckedEntry> checked = ScanEntry(SelectedFileName(), i);
        // The first match wins: a name stored at both 3 and 7 gives 3. Entries that cannot be read
        // or are not marked as named are passed over.
        if (checked && checked->named && std::strcmp(checked->entry.name, name) == 0) {
            entry = checked->entry;
            index = i;
            return;
        }
    }
}

// Leaves an empty entry when the index has none or the archive cannot be read.
void cArchive::ReadEntry(ArchiveEntry& entry, std::int32_t index)
{
    entry = ArchiveEntry {};
    if (lookup_ == ArchiveLookup::Directory) {
        const ArchiveDirectory* directory = Directory();
        const CheckedEntry* checked = directory ? directory->Entry(index) : nullptr;
        if (checked)
            entry = checked->entry;
        return;
    }
    ReportDamageOnce();
    if (const std::optional<CheckedEntry> checked = ScanEntry(SelectedFileName(), index))
        entry = checked->entry;
}

ArchiveBuffer cArchive::ReadEntryData(std::int32_t index)
{
    ReportDamageOnce();
    // With no expected entry to compare, this returns whatever member the index names now.
    return ReadMember(SelectedFileName(), index, nullptr);
}

cArchive& GetArchive()
{
    static cArchive archive;
    return archive;
}
