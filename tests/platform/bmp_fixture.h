#pragma once

// BMPs written byte by byte (stb_image_write writes only uncompressed 24- and 32-bit ones, stored
// bottom up with nothing between the headers and the pixels), for the image tests and the image
// fuzz target's seeds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bmpfixture {

// A BMP: its info header of `header` bytes (the old core header of 12, with colour entries of 3
// bytes, no compression and no count of colours; or one of 40, 56, 108 or 124), the masks, the
// colour table, then the pixel data as given (rows as Rows packs them, or run-length data). The
// masks follow the header of 40 bytes; the larger headers hold them (red, green, blue, alpha,
// the ones not given 0), and their fields after the masks are zeros.
struct Bmp {
    int width = 1;
    int height = 1; // negative: stored top down
    int bits = 24;
    uint32_t compression = 0; // 1: runs of 8-bit indices, 2: of 4-bit indices, 3: masks
    uint32_t header = 40;
    std::vector<uint32_t> masks; // red, green, blue (and alpha in the larger headers), for compression 3
    std::vector<uint32_t> colours; // 0xRRGGBB; its count is the header's count of colours used
    std::vector<unsigned char> pixels;

    std::vector<unsigned char> Bytes() const
    {
        std::vector<unsigned char> bmp { 'B', 'M' };
        auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                bmp.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        const bool core = header == 12;
        const int entryBytes = core ? 3 : 4;
        const std::size_t masksAfter = header == 40 ? masks.size() : 0;
        const auto pixelsAt = static_cast<uint32_t>(14 + header + masksAfter * 4 + colours.size() * entryBytes);
        put(pixelsAt + static_cast<uint32_t>(pixels.size()), 4);
        put(0, 4);
        put(pixelsAt, 4);
        if (core) {
            put(12, 4);
            for (uint32_t v : { uint32_t(width), uint32_t(height), 1u, uint32_t(bits) }) // planes: 1
                put(v, 2);
        } else {
            for (uint32_t v : { header, uint32_t(width), uint32_t(height) }) // header size, sides
                put(v, 4);
            put(1, 2); // planes
            put(bits, 2);
            for (uint32_t v :
                { compression, uint32_t(pixels.size()), 2835u, 2835u, uint32_t(colours.size()), 0u })
                put(v, 4); // the data's size, 72 dpi, the colours used
            for (std::size_t i = 0; header > 40 && i < 4; ++i)
                put(i < masks.size() ? masks[i] : 0u, 4);
            bmp.resize(14 + header, 0);
        }
        for (std::size_t i = 0; i < masksAfter; ++i)
            put(masks[i], 4);
        for (uint32_t colour : colours)
            put(colour, entryBytes); // blue, green, red (and 0)
        bmp.insert(bmp.end(), pixels.begin(), pixels.end());
        return bmp;
    }
};

// Rows of pixels as a BMP stores them, each padded to 4 bytes: indices of 1, 4 or 8 bits (the
// first pixel in the highest bits), values of 16 bits, 0xRRGGBB of 24, 0xAARRGGBB of 32.
inline std::vector<unsigned char> Rows(int bits, const std::vector<std::vector<uint32_t>>& rows)
{
    std::vector<unsigned char> bytes;
    for (const std::vector<uint32_t>& values : rows) {
        std::vector<unsigned char> row((values.size() * bits + 31) / 32 * 4, 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (bits < 8)
                row[i * bits / 8] |= static_cast<unsigned char>(values[i] << (8 - bits - i * bits % 8));
            else
                for (int b = 0; b < bits / 8; ++b)
                    row[i * bits / 8 + b] = static_cast<unsigned char>(values[i] >> (8 * b));
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

// A BMP of one row of palette indices at `bits` bits a pixel (1, 4 or 8) with the palette given
// (as 0xRRGGBB), after an info header of `header` bytes.
inline std::vector<unsigned char> PaletteBmp(
    int bits, uint32_t header, const std::vector<uint32_t>& palette, const std::vector<int>& indices)
{
    Bmp bmp;
    bmp.width = static_cast<int>(indices.size());
    bmp.bits = bits;
    bmp.header = header;
    bmp.colours = palette;
    bmp.pixels = Rows(bits, { std::vector<uint32_t>(indices.begin(), indices.end()) });
    return bmp.Bytes();
}

} // namespace bmpfixture
