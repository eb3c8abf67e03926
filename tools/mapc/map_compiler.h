#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mapc {

// A mistake in the text form; lines and columns count from 1, columns in characters.
struct CompileError {
    int line = 0;
    int column = 0;
    std::string message;
};

// The placement file's bytes, or the errors (and no bytes) when there are any.
struct CompiledMap {
    std::vector<std::uint8_t> bytes;
    std::vector<CompileError> errors;
};

// Compiles the text form (docs/map-files.md). Without allowRaw, "count" and "raw" lines,
// which write fields unchecked, are errors.
CompiledMap CompileMapText(std::string_view text, bool allowRaw);

} // namespace mapc
