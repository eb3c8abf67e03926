#include "atlas_image.h"

#include "content/glyph_table.h"
#include "platform/text/glyph_rasterizer.h"

#include <algorithm>
#include <cstdint>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

const std::string kFullWidthSpace = "\x81\x40";

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes; // R, G, B, A per pixel
};

void PutCell(const plat::GlyphImage& glyph, int left, int top, RgbaImage* atlas)
{
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            const uint32_t argb = glyph.pixels[static_cast<size_t>(y) * glyph.width + x];
            uint8_t* p = &atlas->bytes[(static_cast<size_t>(top + y) * atlas->width + left + x) * 4];
            p[0] = static_cast<uint8_t>(argb >> 16);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb);
            p[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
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
    if (!stbi_write_png(path.c_str(), atlas.width, atlas.height, 4, atlas.bytes.data(), atlas.width * 4)) {
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}
