#pragma once

#include "canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imagegen {

// The picture as an 8-bit RGBA PNG file's bytes.
std::vector<uint8_t> EncodePng(const Canvas& canvas);
// The picture as an uncompressed 24-bit BMP (bottom-up rows padded to 4 bytes); alpha is
// dropped, so draw such pictures over an opaque fill.
std::vector<uint8_t> EncodeBmp(const Canvas& canvas);
// A C++ source defining `const unsigned char symbol[]` with the bytes and
// `const unsigned int symbolSize` with their count, both with external linkage.
std::string EmbedAsSource(const std::vector<uint8_t>& bytes, const std::string& symbol);

bool WriteFile(const std::string& path, const std::string& bytes, std::string* error);

} // namespace imagegen
