#pragma once

#include "core/archive.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// One member of an archive the benchmarks write: its name and bytes.
using BenchMember = std::pair<std::string, std::vector<std::uint8_t>>;

// An archive file of the members in the resource archives' format (docs/archive.md): the
// count, the data base, the 136-byte entries, then the members' bytes in order.
inline void WriteBenchArchive(const std::filesystem::path& path, const std::vector<BenchMember>& members)
{
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&](std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        const char bytes[4] = { static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24) };
        out.write(bytes, 4);
    };
    put32(static_cast<std::int32_t>(members.size()));
    put32(kArchiveHeaderSize + kArchiveEntrySize * static_cast<std::int32_t>(members.size()));
    std::int32_t offset = 0;
    for (const auto& [name, bytes] : members) {
        put32(static_cast<std::int32_t>(bytes.size()));
        put32(offset);
        char field[kArchiveNameSize] = {};
        name.copy(field, kArchiveNameSize - 1);
        out.write(field, kArchiveNameSize);
        offset += static_cast<std::int32_t>(bytes.size());
    }
    for (const auto& member : members)
        out.write(reinterpret_cast<const char*>(member.second.data()),
            static_cast<std::streamsize>(member.second.size()));
}
