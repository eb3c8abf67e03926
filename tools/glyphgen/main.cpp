// glyphgen: from the committed character list, the compiled-in glyph table (--table), the
// glyph atlases (--atlas SIZE FILE, repeatable) and the check that the game's texts use
// only characters the table has (--check FILES...).
#include "atlas_image.h"
#include "char_list.h"
#include "glyph_check.h"
#include "platform/text/cp932.h"
#include "table_source.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The atlases are drawn with the fixed-pitch gothic face, so the cells of a grid read
// evenly.
const char* const kAtlasFaceUtf8 = "ＭＳ ゴシック";

struct AtlasRequest {
    int cellSize = 0;
    std::string path;
};

// Filled by ParseOptions. check is kept apart from checkFiles because --check may come with no
// files after it.
struct Options {
    std::string charList;
    std::string tablePath;
    std::vector<AtlasRequest> atlases;
    std::vector<std::string> checkFiles;
    bool check = false;
};

void PrintUsage()
{
    std::fprintf(stderr,
        "usage: glyphgen --charlist FILE [--table OUT.cpp] [--atlas SIZE OUT.png]...\n"
        "       glyphgen --charlist FILE --check FILES...\n");
}

// Accepts the text only if the number reaches its end: for "16px" from_chars stops at the p, last
// differs from end, and the result is false.
bool ParseCellSize(const std::string& text, int* size)
{
    const char* end = text.data() + text.size();
    const auto [last, ec] = std::from_chars(text.data(), end, *size);
    return ec == std::errc() && last == end && !text.empty();
}

// Returns false for an argument it cannot place, and also when the character list is missing or
// nothing is asked for.
bool ParseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag whose value is missing falls through to the unexpected-argument branch, as does
        // --atlas with fewer than two arguments after it.
        const bool hasValue = i + 1 < argc;
        // Tested first, so that everything after --check is a file name, even one that looks like
        // a flag; --charlist therefore has to come before it.
        if (options->check) {
            options->checkFiles.push_back(arg);
        } else if (arg == "--charlist" && hasValue) {
            options->charList = argv[++i];
        } else if (arg == "--table" && hasValue) {
            options->tablePath = argv[++i];
        } else if (arg == "--atlas" && i + 2 < argc) {
            AtlasRequest atlas;
            if (!ParseCellSize(argv[i + 1], &atlas.cellSize)) {
                std::fprintf(stderr, "glyphgen: bad atlas cell size \"%s\"\n", argv[i + 1]);
                return false;
            }
            atlas.path = argv[i + 2];
            options->atlases.push_back(atlas);
            // Passes the size and the path; the loop's own step then leaves --atlas behind.
            i += 2;
        } else if (arg == "--check") {
            options->check = true;
        } else {
            std::fprintf(stderr, "glyphgen: unexpected argument \"%s\"\n", arg.c_str());
            return false;
        }
    }
    const bool anything = !options->tablePath.empty() || !options->atlases.empty() || options->check;
    return !options->charList.empty() && anything;
}

// Writes the table first and then the atlases in command-line order. The first failure ends the
// run, and files written before it stay where they are.
int Generate(const Options& options, const std::vector<ListedGlyph>& glyphs)
{
    std::string error;
    if (!options.tablePath.empty() && !WriteTableSource(glyphs, options.tablePath, &error)) {
        std::fprintf(stderr, "glyphgen: %s\n", error.c_str());
        return 1;
    }
    const std::string face = plat::Utf8ToCp932(kAtlasFaceUtf8);
    for (const AtlasRequest& atlas : options.atlases) {
        if (!WriteAtlas(glyphs, atlas.cellSize, face, atlas.path, &error)) {
            std::fprintf(stderr, "glyphgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        PrintUsage();
        return 2;
    }
    std::vector<ListedGlyph> glyphs;
    std::string error;
    if (!LoadCharList(options.charList, &glyphs, &error)) {
        std::fprintf(stderr, "glyphgen: %s\n", error.c_str());
        return 1;
    }
    // A check writes no output files, since Generate is not reached. Reported characters and an
    // unreadable file (-1) both end in exit code 1.
    if (options.check) {
        const int reports = CheckGameText(glyphs, options.checkFiles);
        return reports == 0 ? 0 : 1;
    }
    return Generate(options, glyphs);
}
