/*
 * Turns the packing tool's command line into a PackOptions. ParsePackOptions goes through the
 * arguments once, lets each option choose the field that its value fills, and checks the required
 * ones after the loop. A mistake leaves through Refuse, which reports it and yields the empty
 * result.
 */
#include "pack_options.h"

#include <cstdio>
#include <string_view>

namespace pack {

namespace {

void PrintUsage()
{
    std::fputs("usage: pack --output OUT.dat --manifest MANIFEST --search DIR [--search DIR ...]"
               " [--depfile FILE] [--allow-duplicates]\n",
        stderr);
}

std::optional<PackOptions> Refuse(const char* what, std::string_view arg)
{
    // A string_view promises no terminating zero, so its length goes along as the precision.
    std::fprintf(stderr, "pack: %s: %.*s\n", what, static_cast<int>(arg.size()), arg.data());
    PrintUsage();
    return std::nullopt;
}

} // namespace

std::optional<PackOptions> ParsePackOptions(int argc, char** argv)
{
    PackOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--allow-duplicates") {
            options.allowDuplicates = true;
            continue;
        }
        // Points into options; a --search entry is filled before another is added, so the pointer
        // stays valid.
        std::string* value = nullptr;
        if (arg == "--output")
            value = &options.output;
        else if (arg == "--manifest")
            value = &options.manifest;
        else if (arg == "--depfile")
            value = &options.depfile;
        else if (arg == "--search")
            value = &options.searchDirs.emplace_back();
        else
            return Refuse("unknown argument", arg);
        // Tested before the read, so argv is not overrun; an empty value counts as missing.
        if (i + 1 >= argc || argv[i + 1][0] == '\0')
            return Refuse("missing value after", arg);
        *value = argv[++i];
    }
    if (options.output.empty())
        return Refuse("missing option", "--output");
    if (options.manifest.empty())
        return Refuse("missing option", "--manifest");
    if (options.searchDirs.empty())
        return Refuse("missing option", "--search");
    return options;
}

} // namespace pack
