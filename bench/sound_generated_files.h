#pragma once

// The demo sounds the build synthesised (build/gen/), found from the benchmark's own
// place in the build tree (build/bench/).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

inline bool ReadGeneratedSound(const char* name, std::vector<uint8_t>& bytes)
{
    const auto gen = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "gen";
    std::ifstream in(gen / name, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
