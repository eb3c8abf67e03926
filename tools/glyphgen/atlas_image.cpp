/*
 * Draws a list of glyphs into a grid of square cells and saves the result as a PNG. WriteAtlas
 * sizes the image from the highest row used, rasterises each glyph, copies it into its cell, then
 * has StoredPng encode the pixels before writing them out. The encoder builds the zlib stream and
 * the PNG chunks by hand, including both checksums. A failure fills the error text and returns
 * false, and nothing is written unless all glyphs were handled.
 */
#include "atlas_image.h"

#include "content/glyph_table.h"
#include "platform/d3dx/crc32.h"
#include "platform/text/glyph_rasterizer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace {

// The CP932 code of the ideographic space, the one character that may fail to render because it
// has nothing to draw.
const std::string kFullWidthSpace = "\x81\x40";

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes; // R, G, B, A per pixel
};

// Does no clipping: the glyph, placed at left and top, must fit inside the atlas.
void PutCell(const plat::GlyphImage& glyph, int left, int top, RgbaImage* atlas)
{
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            // The rasteriser packs alpha in the top byte, while PNG wants it last: 0x80FFFFFF
            // becomes FF FF FF 80.
            const uint32_t argb = glyph.pixels[static_cast<size_t>(y) * glyph.width + x];
            uint8_t* p = &atlas->bytes[(static_cast<size_t>(top + y) * atlas->width + left + x) * 4];
            p[0] = static_cast<uint8_t>(argb >> 16);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb);
            p[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
}

// The checksum that ends a zlib stream. Reducing both sums at each byte keeps them below 65521, so
// they fit the two 16-bit halves of the result; empty data gives 1.
uint32_t Adler32(const std::vector<uint8_t>& data)
{
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    // The length counts the body alone, whereas the CRC covers type and body but not the length.
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    // Kept as an offset because the inserts below may move the buffer.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, dx::Crc32(out.data() + start, out.size() - start));
}

// The atlas as a PNG without compression (stored deflate blocks, no row filters): the game
// decodes both atlases at start-up, and a stored image decodes at the speed of a copy, some
// twenty times faster than a compressed one, for a few megabytes more in the archive. Grey
// glyphs (as the rasteriser draws them) are kept as grey and alpha, two bytes a pixel.
std::vector<uint8_t> StoredPng(const RgbaImage& image)
{
    // Alpha plays no part in this test. A single coloured pixel switches the whole image to four
    // channels.
    bool grey = true;
    for (size_t i = 0; grey && i < image.bytes.size(); i += 4)
        grey = image.bytes[i] == image.bytes[i + 1] && image.bytes[i] == image.bytes[i + 2];
    const int channels = grey ? 2 : 4;
    std::vector<uint8_t> rows;
    rows.reserve((static_cast<size_t>(image.width) * channels + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.bytes[(static_cast<size_t>(y) * image.width + x) * 4];
            if (grey)
                rows.insert(rows.end(), { p[0], p[3] });
            else
                rows.insert(rows.end(), p, p + 4);
        }
    }
    std::vector<uint8_t> zlib { 0x78, 0x01 };
    // A stored block holds its length in 16 bits, so this is the most it can carry.
    constexpr size_t kBlock = 65535;
    // 70000 bytes become blocks of 65535 and 4465, only the second marked final. The test for 0
    // lets empty data still produce the one final block a valid stream needs.
    for (size_t at = 0; at < rows.size() || at == 0; at += kBlock) {
        const size_t n = std::min(kBlock, rows.size() - at);
        zlib.push_back(at + n >= rows.size() ? 1 : 0);
        // The length and its complement, low byte first: 4465 is 0x1171 and gives 71 11 8E EE.
        zlib.insert(zlib.end(), { uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8) });
        zlib.insert(zlib.end(), rows.begin() + at, rows.begin() + at + n);
        if (rows.empty())
            break;
    }
    // Taken over the uncompressed rows, filter bytes included, and stored high byte first, unlike
    // the block lengths.
    PutBigEndian(zlib, Adler32(rows));
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(image.width));
    PutBigEndian(header, static_cast<uint32_t>(image.height));
    // Eight bits per channel, then colour type 4 for grey with alpha or 6 for RGBA; the zeros
    // select standard compression and filtering and no interlacing.
    header.insert(header.end(), { 8, uint8_t(grey ? 4 : 6), 0, 0, 0 });
    std::vector<uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace

bool WriteAtlas(const std::vector<ListedGlyph>& glyphs, int cellSize, std::string_view cp932Face,
    const std::string& path, std::string* error)
{
    if (cellSize < 1 || cellSize > plat::kMaxGlyphHeight) {
        *error = "atlas cell size " + std::to_string(cellSize) + " is out of range";
        return false;
    }
    int rows = 0;
    for (const ListedGlyph& g : glyphs)
        rows = std::max(rows, g.row + 1);
    RgbaImage atlas;
    atlas.width = kGlyphAtlasColumns * cellSize;
    atlas.height = rows * cellSize;
    // Zero is fully transparent, so cells without a glyph stay invisible.
    atlas.bytes.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);

    plat::GlyphRasterizer rasterizer;
    for (const ListedGlyph& g : glyphs) {
        plat::GlyphImage glyph;
        if (rasterizer.Render(g.cp932, cellSize, cp932Face, &glyph)) {
            PutCell(glyph, g.column * cellSize, g.row * cellSize, &atlas);
        } else if (g.cp932 != kFullWidthSpace) {
            *error = "\"" + g.utf8 + "\" cannot be rendered at " + std::to_string(cellSize) + " pixels";
            return false;
        }
    }
    const std::vector<uint8_t> png = StoredPng(atlas);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open or write leaves the stream in a failed state, so this one check after flushing
    // catches them all.
    if (!out.flush()) {
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}
