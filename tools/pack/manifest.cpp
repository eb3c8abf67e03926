/*
 * Reads the manifest line by line and splits each at whitespace into a name and a source path. One
 * malformed line makes the whole read fail, so callers get the full list or nothing.
 */
#include "manifest.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pack {

namespace {

// The file is read in binary mode and getline removes just the '\n', so a Windows line end leaves
// this '\r'.
void StripLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

void StripByteOrderMark(std::string& line)
{
    if (line.rfind("\xEF\xBB\xBF", 0) == 0)
        line.erase(0, 3);
}

} // namespace

std::optional<std::vector<ManifestLine>> ReadManifest(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pack: cannot open manifest %s\n", path.c_str());
        return std::nullopt;
    }
    std::vector<ManifestLine> lines;
    std::string text;
    // Skipped lines are counted too, so messages match the numbers an editor shows.
    for (int number = 1; std::getline(in, text); ++number) {
        StripLineEnd(text);
        // Left in place, the mark would become part of the first name or hide a leading '#'.
        if (number == 1)
            StripByteOrderMark(text);
        std::istringstream fields(text);
        ManifestLine line { number, {}, {} };
        if (!(fields >> line.memberName) || line.memberName[0] == '#')
            continue;
        std::string extra;
        // A '#' after the first field starts no comment, so "name path # note" fails for having
        // extra fields.
        if (!(fields >> line.sourcePath) || (fields >> extra)) {
            std::fprintf(stderr, "pack: %s:%d: expected \"member-name source-path\"\n", path.c_str(), number);
            return std::nullopt;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace pack
