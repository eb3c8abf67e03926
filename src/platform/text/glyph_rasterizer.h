#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace plat {

// Where a glyph's bitmap sits, as a glyph-outline query gives it (the glyph textures are laid
// out by these): the bitmap (the black box) has its top-left at (originX, ascent - originY)
// of the cell.
struct GlyphMetrics {
    int cellHeight = 0; // height of the font's cell; the image is cellHeight x cellHeight
    int ascent = 0; // baseline, in pixels below the top of the cell
    int blackBoxX = 0; // width of the inked bitmap
    int blackBoxY = 0; // rows of the inked bitmap
    int originX = 0; // left of the bitmap, right of the pen position
    int originY = 0; // top of the bitmap, above the baseline
};

// A glyph image in A8R8G8B8: one uint32 0xAARRGGBB per texel, row 0 at the top. Texels of
// the black box are white with alpha = level * 255 / 16 for coverage levels 0 to 16; the
// rest of the image is 0.
struct GlyphImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    GlyphMetrics metrics;
};

constexpr int kCoverageLevels = 16;
constexpr int kMaxGlyphHeight = 1024;

// Renders single characters of CP932 text with installed fonts: the requested height is the
// font's cell height, and glyphs sit in the cell by the font's ascent. Faces are opened once
// and kept. Not thread-safe: one rasteriser per thread.
class GlyphRasterizer {
public:
    GlyphRasterizer();
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // character: the CP932 bytes of one character (a lead byte and its trail byte, or a
    // single byte); further bytes are ignored. height: the cell height in pixels.
    // faceName: a CP932 face name (see FindFontFace). Returns false and leaves *out alone
    // for the full-width space, a character the code page does not have, a height outside
    // 1 to kMaxGlyphHeight, or a face that cannot be opened. A character without ink gives
    // an empty image.
    bool Render(std::string_view character, int height, std::string_view faceName, GlyphImage* out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
