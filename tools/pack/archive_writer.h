#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pack {

// One member to write: its name as stored (CP932) and the file its bytes come from.
struct PackMember {
    std::string name;
    std::filesystem::path source;
    std::int64_t size = 0;
};

// Writes the archive: header, directory in member order, then the members' bytes back to
// back from the data base 8 + 136 * count. The file appears only when complete. Errors go
// to stderr.
bool WriteArchive(const std::filesystem::path& output, const std::vector<PackMember>& members);

} // namespace pack
