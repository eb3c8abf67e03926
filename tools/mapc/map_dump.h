#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mapc {

struct MapDump {
    std::string text;
    bool raw = false; // it holds count or raw lines: compile it with --allow-raw
    std::size_t trailingBytes = 0; // bytes after the last whole record, left out of the text
};

// The text form of a placement file of `size` bytes (at least its 4-byte count), which
// compiles back to the same bytes but for the trailing ones. Every whole record is written,
// in the ordinary form when that holds it exactly and raw otherwise, and a count that
// disagrees with the number of whole records as a count line.
MapDump DumpMapPlacement(const std::uint8_t* bytes, std::size_t size);

} // namespace mapc
