/*
 * Builds an archive in a temporary file beside the output and renames it into place once it is
 * complete. The total size is checked before anything is written. The directory goes out first,
 * computed from the sizes recorded in the members, so the copy step must then deliver exactly
 * those sizes or the offsets would be wrong. A failed write or rename removes the temporary file.
 */
#include "archive_writer.h"

#include "core/archive.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

namespace pack {

namespace {

constexpr std::int64_t kMaxFileOffset = std::numeric_limits<std::int32_t>::max();

// Shifting out the bytes gives little-endian order on any host: 280 is written as 18 01 00 00 in
// hex. FitsTheFormat has run before, so offsets and sizes fit.
void PutInt32(std::ofstream& out, std::int64_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = { static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24) };
    out.write(reinterpret_cast<const char*>(bytes), 4);
}

void PutDirectory(std::ofstream& out, const std::vector<PackMember>& members)
{
    const std::int64_t count = static_cast<std::int64_t>(members.size());
    PutInt32(out, count);
    PutInt32(out, kArchiveHeaderSize + kArchiveEntrySize * count);
    // Offsets count from the data base, not from the start of the file. Two members of 100 and 50
    // bytes get offsets 0 and 100, with the base at 8 + 136 * 2 = 280.
    std::int64_t offset = 0;
    for (const PackMember& member : members) {
        PutInt32(out, member.size);
        PutInt32(out, offset);
        // The zero fill pads the name. The copy relies on the name fitting the field, which
        // ResolveMember checks before a member is made.
        char name[kArchiveNameSize] = {};
        std::memcpy(name, member.name.data(), member.name.size());
        out.write(name, kArchiveNameSize);
        offset += member.size;
    }
}

bool CopyMember(std::ofstream& out, const PackMember& member)
{
    std::ifstream in(member.source, std::ios::binary);
    char chunk[1 << 16];
    std::int64_t copied = 0;
    while (in) {
        in.read(chunk, sizeof chunk);
        // The final read is usually short and ends the loop, but gcount() still tells how many
        // bytes it delivered.
        out.write(chunk, in.gcount());
        copied += in.gcount();
    }
    // The directory already states member.size, so a source that grew or shrank since it was
    // measured would shift every later member.
    if (copied != member.size) {
        std::fprintf(stderr, "pack: %s changed or could not be read while packing\n", member.source.c_str());
        return false;
    }
    return true;
}

bool FitsTheFormat(const std::vector<PackMember>& members)
{
    // Summed in 64 bits, so the total can pass the 32-bit limit and still be compared correctly.
    std::int64_t end = kArchiveHeaderSize + kArchiveEntrySize * static_cast<std::int64_t>(members.size());
    for (const PackMember& member : members)
        end += member.size;
    if (end > kMaxFileOffset) {
        std::fputs("pack: the archive would exceed 2 GiB, which its 32-bit offsets cannot address\n", stderr);
        return false;
    }
    return true;
}

bool WriteWhole(const std::filesystem::path& path, const std::vector<PackMember>& members)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "pack: cannot write %s\n", path.c_str());
        return false;
    }
    PutDirectory(out, members);
    for (const PackMember& member : members) {
        if (!CopyMember(out, member))
            return false;
    }
    // Flushing before the test brings out errors such as a full disk, which the destructor would
    // swallow. The stream closes on return, before the caller renames or removes the file.
    out.flush();
    if (!out) {
        std::fprintf(stderr, "pack: writing %s failed\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WriteArchive(const std::filesystem::path& output, const std::vector<PackMember>& members)
{
    if (!FitsTheFormat(members))
        return false;
    std::filesystem::path partial = output;
    // Appends to the file name, as in "OUT.dat.partial", so the file stays in the output's folder
    // and the rename need not cross file systems.
    partial += ".partial";
    std::error_code error;
    if (!WriteWhole(partial, members)) {
        std::filesystem::remove(partial, error);
        return false;
    }
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "pack: cannot move %s to %s: %s\n", partial.c_str(), output.c_str(),
            error.message().c_str());
        // Reuses error, whose message has been printed by now; a failed removal is ignored.
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

} // namespace pack
