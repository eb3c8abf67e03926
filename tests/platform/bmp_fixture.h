#pragma once

// BMPs with a palette, written byte by byte (stb_image_write writes only 24- and 32-bit ones),
// for the image tests and the image fuzz target's seeds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bmpfixture {

// A BMP of one row of palette indices at `bits` bits a pixel (1, 4 or 8) with the palette given
// (as 0xRRGGBB), after the header of 40 bytes or the old core header of 12 (entries of 3 bytes).
inline std::vector<unsigned char> PaletteBmp(
    int bits, bool core, const std::vector<uint32_t>& palette, const std::vector<int>& indices)
{
    std::vector<unsigned char> bmp;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    std::vector<unsigned char> row((indices.size() * bits + 31) / 32 * 4, 0);
    for (std::size_t i = 0; i < indices.size(); ++i)
        row[i * bits / 8] |= static_cast<unsigned char>(indices[i] << (8 - bits - i * bits % 8));
    const auto width = static_cast<uint32_t>(indices.size());
    const int entryBytes = core ? 3 : 4;
    const auto pixelsAt = static_cast<uint32_t>(14 + (core ? 12 : 40) + palette.size() * entryBytes);
    bmp.insert(bmp.end(), { 'B', 'M' });
    put(pixelsAt + static_cast<uint32_t>(row.size()), 4);
    put(0, 4);
    put(pixelsAt, 4);
    if (core) {
        put(12, 4);
        for (uint32_t v : { width, 1u, 1u, uint32_t(bits) }) // width, height, planes, bits
            put(v, 2);
    } else {
        for (uint32_t v : { 40u, width, 1u }) // header size, width, height
            put(v, 4);
        put(1, 2); // planes
        put(bits, 2);
        for (uint32_t v : { 0u, uint32_t(row.size()), 2835u, 2835u, uint32_t(palette.size()), 0u })
            put(v, 4); // uncompressed, 72 dpi, the colours used
    }
    for (uint32_t colour : palette)
        put(colour, entryBytes); // blue, green, red (and 0)
    bmp.insert(bmp.end(), row.begin(), row.end());
    return bmp;
}

} // namespace bmpfixture
