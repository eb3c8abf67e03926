#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pack {

struct PackOptions {
    std::string output;
    std::string manifest;
    std::vector<std::string> searchDirs;
    std::string depfile;
    bool allowDuplicates = false;
};

// Parses the command line; on a mistake prints it with the usage on stderr and gives nothing.
std::optional<PackOptions> ParsePackOptions(int argc, char** argv);

} // namespace pack
