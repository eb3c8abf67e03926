#pragma once

#include "platform/gpu/device.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dx {

// Where a cached glyph sits: a square cell of its font's height on one page texture.
struct CachedGlyph {
    int page = -1; // -1: nothing to draw (no ink, or the character cannot be drawn)
    int x = 0; // top-left texel of the cell on the page
    int y = 0;
};

// The glyphs of one face at one cell height, rasterised on first use into square cells
// of managed page textures, so text drawn again is not rasterised again.
class FontGlyphCache {
public:
    FontGlyphCache(gpu::Device* device, std::string face, int height);
    ~FontGlyphCache();
    FontGlyphCache(const FontGlyphCache&) = delete;
    FontGlyphCache& operator=(const FontGlyphCache&) = delete;

    // The glyph of one CP932 character (one byte, or a lead byte and its trail byte).
    const CachedGlyph& Get(std::string_view character);
    gpu::Texture* Page(int page) const { return pages_[static_cast<size_t>(page)]; }
    int pageSide() const { return cellsPerRow_ * height_; }
    // Characters rasterised so far, drawable or not.
    size_t size() const { return glyphs_.size(); }

private:
    CachedGlyph Rasterise(std::string_view character);
    bool TakeCell(CachedGlyph* cell);

    gpu::Device* device_;
    std::string face_;
    int height_;
    int cellsPerRow_;
    int cellsUsed_ = 0; // on the last page
    std::unordered_map<uint16_t, CachedGlyph> glyphs_;
    std::vector<gpu::Texture*> pages_;
};

} // namespace dx
