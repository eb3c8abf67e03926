// pack: builds a resource archive from a manifest.
//   pack --output OUT.dat --manifest MANIFEST --search DIR [--search DIR ...]
//        [--depfile FILE] [--allow-duplicates]
// Each manifest line "member-name source-path" adds one member, in manifest order; the name
// is stored in CP932 and the source is taken from the first search folder that has it.

#include "core/archive.h"
#include "archive_writer.h"
#include "cp932_name.h"
#include "depfile.h"
#include "manifest.h"
#include "pack_options.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

// Earlier folders win. An absolute source replaces the folder when the two are joined, so it is
// looked up as written.
std::optional<fs::path> FindSource(const std::string& source, const std::vector<std::string>& searchDirs)
{
    for (const std::string& dir : searchDirs) {
        const fs::path candidate = fs::path(dir) / source;
        // The error_code overload makes a candidate that cannot be examined count as absent
        // instead of throwing.
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

// Checks the name before looking for the source, and reports the first problem found.
std::optional<pack::PackMember> ResolveMember(
    const pack::ManifestLine& line, const pack::PackOptions& options)
{
    const char* manifest = options.manifest.c_str();
    const std::optional<std::string> name = pack::Utf8ToCp932(line.memberName);
    if (!name) {
        std::fprintf(stderr, "pack: %s:%d: member name \"%s\" is not UTF-8 text that CP932 can hold\n",
            manifest, line.lineNumber, line.memberName.c_str());
        return std::nullopt;
    }
    // The limit applies to the converted name, whose length can differ from the UTF-8 text: a kana
    // takes three bytes there and two in CP932. Requiring fewer bytes than the field holds leaves
    // room for a closing zero byte, and PutDirectory copies the name without checking its length.
    if (name->size() >= static_cast<std::size_t>(kArchiveNameSize)) {
        std::fprintf(stderr,
            "pack: %s:%d: member name \"%s\" is %zu bytes in CP932; names must be under %d\n", manifest,
            line.lineNumber, line.memberName.c_str(), name->size(), kArchiveNameSize);
        return std::nullopt;
    }
    const std::optional<fs::path> source = FindSource(line.sourcePath, options.searchDirs);
    if (!source) {
        std::fprintf(stderr, "pack: %s:%d: source \"%s\" is in no search folder\n", manifest, line.lineNumber,
            line.sourcePath.c_str());
        return std::nullopt;
    }
    std::error_code error;
    // The directory is built from this size, and CopyMember later compares it with the number of
    // bytes it copied.
    const auto size = fs::file_size(*source, error);
    if (error) {
        std::fprintf(stderr, "pack: %s: %s\n", source->c_str(), error.message().c_str());
        return std::nullopt;
    }
    return pack::PackMember { *name, *source, static_cast<std::int64_t>(size) };
}

// Keeps manifest order and stops at the first line that fails, so one run reports one bad member.
std::optional<std::vector<pack::PackMember>> ResolveMembers(
    const std::vector<pack::ManifestLine>& lines, const pack::PackOptions& options)
{
    std::vector<pack::PackMember> members;
    std::set<std::string> names;
    for (const pack::ManifestLine& line : lines) {
        std::optional<pack::PackMember> member = ResolveMember(line, options);
        if (!member)
            return std::nullopt;
        // Names are compared as stored, in CP932 bytes and with case. The insertion runs first in
        // either mode; with duplicates allowed, both members go into the archive.
        if (!names.insert(member->name).second && !options.allowDuplicates) {
            std::fprintf(stderr,
                "pack: %s:%d: duplicate member name \"%s\" (--allow-duplicates permits it)\n",
                options.manifest.c_str(), line.lineNumber, line.memberName.c_str());
            return std::nullopt;
        }
        // The set holds its own copy of the name, so the member can be moved from here.
        members.push_back(std::move(*member));
    }
    return members;
}

// The manifest is listed too, so that editing it triggers a rebuild even when no source has
// changed.
std::vector<std::string> Prerequisites(
    const pack::PackOptions& options, const std::vector<pack::PackMember>& members)
{
    std::vector<std::string> paths { options.manifest };
    for (const pack::PackMember& member : members)
        paths.push_back(member.source.string());
    return paths;
}

} // namespace

// Exit status 2 means the options were not accepted, 1 that a later step failed. Every member is
// resolved before the archive is begun, so a bad manifest line leaves an existing archive as it
// was. The depfile comes last and describes an archive already in place; if it cannot be written,
// the status is 1 although the new archive stays.
int main(int argc, char** argv)
{
    const std::optional<pack::PackOptions> options = pack::ParsePackOptions(argc, argv);
    if (!options)
        return 2;
    const auto lines = pack::ReadManifest(options->manifest);
    if (!lines)
        return 1;
    const auto members = ResolveMembers(*lines, *options);
    if (!members || !pack::WriteArchive(options->output, *members))
        return 1;
    if (!options->depfile.empty()
        && !pack::WriteDepfile(options->depfile, options->output, Prerequisites(*options, *members)))
        return 1;
    return 0;
}
