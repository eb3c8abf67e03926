// Finding a member of a 2,000-member archive once it is open: the kept directory beside the
// entry-by-entry scan of the file, for the first member, the last and an absent name.

#include "core/archive.h"
#include "core/archive_directory.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes a throwaway archive of small members to a temporary folder, makes that the working folder
// and times FindEntry on it. The folder is built on the first benchmark call and shared by the
// later ones; each call then picks its lookup mode and name, checks one answer untimed and repeats
// the search in the timed loop.
constexpr int kMembers = 2000;

std::string MemberName(int i)
{
    return "model/map/stage" + std::to_string(i) + ".x";
}

void PutInt32(std::ofstream& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    // Low byte first whatever the host's byte order: 2000 (0x7D0) goes out as D0 07 00 00.
    const char bytes[4] = { static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
        static_cast<char>(v >> 24) };
    out.write(bytes, 4);
}

void WriteArchive(const std::filesystem::path& path)
{
    constexpr std::int32_t kMemberSize = 16;
    std::ofstream out(path, std::ios::binary);
    PutInt32(out, kMembers);
    // The data base, just past the entry table; the offsets in the entries count from here, so
    // member 3 has offset 48.
    PutInt32(out, kArchiveHeaderSize + kArchiveEntrySize * kMembers);
    for (int i = 0; i < kMembers; ++i) {
        PutInt32(out, kMemberSize);
        PutInt32(out, kMemberSize * i);
        // Zero-filled because copy adds no terminator; the longest name, model/map/stage1999.x,
        // takes 21 characters and must fit the field.
        char name[kArchiveNameSize] = {};
        const std::string text = MemberName(i);
        text.copy(name, text.size());
        out.write(name, kArchiveNameSize);
    }
    const std::string data(static_cast<std::size_t>(kMemberSize) * kMembers, 'd');
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A working folder with data/Data1.dat, old enough for its directory to be kept.
class ArchiveFolder {
public:
    ArchiveFolder()
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "valneria-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
        std::filesystem::create_directories(path_ / "data");
        WriteArchive(path_ / "data" / "Data1.dat");
        // Saved before the move, so the destructor can go back before it removes the folder.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        sleep(ArchiveDirectory::kUnsettledSeconds + 2);
    }
    ~ArchiveFolder()
    {
        // With an error code these calls report failure without throwing, which a destructor must
        // not do.
        std::error_code error;
        std::filesystem::current_path(previous_, error);
        std::filesystem::remove_all(path_, error);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

void PrepareArchive()
{
    // Built once however often the benchmark function is called, so the settling wait is paid a
    // single time.
    static ArchiveFolder folder;
}

enum Target { kFirst, kLast, kAbsent };

void BM_FindEntry(benchmark::State& state)
{
    PrepareArchive();
    const auto lookup = static_cast<ArchiveLookup>(state.range(0));
    const auto target = static_cast<Target>(state.range(1));
    const std::string name = target == kFirst ? MemberName(0)
        : target == kLast                     ? MemberName(kMembers - 1)
                                              : std::string("model/map/absent.x");
    cArchive& archive = GetArchive();
    archive.SetLookup(lookup);
    archive.archiveIndex = 0;
    ArchiveEntry entry;
    std::int32_t index = 0;
    // An untimed first search, so that set-up done on first use stays out of the figures.
    archive.FindEntry(entry, name.c_str(), index);
    // Every member holds 16 bytes, so a positive size means found, which must be false for the
    // absent name.
    if ((entry.size > 0) != (target != kAbsent)) {
        state.SkipWithError("the archive did not answer as expected");
        return;
    }
    for (auto _ : state) {
        archive.FindEntry(entry, name.c_str(), index);
        benchmark::DoNotOptimize(entry);
        benchmark::DoNotOptimize(index);
    }
    state.SetLabel(std::string(lookup == ArchiveLookup::Directory ? "directory" : "scan")
        + (target == kFirst       ? " first"
                : target == kLast ? " last"
                                  : " absent"));
}

// Two lookups by three targets give six runs; the argument order must match range(0) and range(1).
BENCHMARK(BM_FindEntry)
    ->ArgsProduct({ { static_cast<int>(ArchiveLookup::Directory), static_cast<int>(ArchiveLookup::Scan) },
        { kFirst, kLast, kAbsent } })
    ->Unit(benchmark::kMicrosecond);

} // namespace
