/*
 * Keeps each character's glyph under its CP932 code and packs the images into square page
 * textures. Get rasterises a character on first request, and TakeCell hands out cells row by row
 * on the last page, adding a page when it is full. Cells are not given back until the cache is
 * destroyed.
 */
#include "platform/d3dx/font_glyph_cache.h"

#include "platform/text/glyph_rasterizer.h"

#include <algorithm>
#include <cstring>

namespace dx {
namespace {

constexpr int kPageTarget = 512; // texels a side a page aims at

plat::GlyphRasterizer& Rasterizer()
{
    static plat::GlyphRasterizer rasterizer;
    return rasterizer;
}

uint16_t CodeOf(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() < 2)
        return lead;
    return static_cast<uint16_t>((lead << 8) | static_cast<unsigned char>(character[1]));
}

bool HasInk(const plat::GlyphImage& image)
{
    return std::any_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
}

} // namespace

// Height must be at least 1. Height 24 gives 512 / 24 = 21 cells a row and a page side of 504; a
// height above 512 gives one cell a page.
FontGlyphCache::FontGlyphCache(gpu::Device* device, std::string face, int height)
    : device_(device)
    , face_(std::move(face))
    , height_(height)
    , cellsPerRow_(std::max(1, kPageTarget / height))
{
}

FontGlyphCache::~FontGlyphCache()
{
    for (gpu::Texture* page : pages_)
        page->Release();
}

const CachedGlyph& FontGlyphCache::Get(std::string_view character)
{
    const uint16_t code = CodeOf(character);
    auto found = glyphs_.find(code);
    // Failures are stored as well, as page -1, so a character that could not be drawn is not tried
    // again.
    if (found == glyphs_.end())
        found = glyphs_.emplace(code, Rasterise(character)).first;
    return found->second;
}

bool FontGlyphCache::TakeCell(CachedGlyph* cell)
{
    const int cellsPerPage = cellsPerRow_ * cellsPerRow_;
    if (pages_.empty() || cellsUsed_ == cellsPerPage) {
        gpu::Texture* page = nullptr;
        const auto side = static_cast<uint32_t>(pageSide());
        if (gpu::Failed(
                device_->CreateTexture(side, side, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &page)))
            return false;
        pages_.push_back(page);
        cellsUsed_ = 0;
    }
    cell->page = static_cast<int>(pages_.size()) - 1;
    // At height 16 a row holds 32 cells, so with 33 already used the next lies at x 16, y 16.
    cell->x = (cellsUsed_ % cellsPerRow_) * height_;
    cell->y = (cellsUsed_ / cellsPerRow_) * height_;
    ++cellsUsed_;
    return true;
}

CachedGlyph FontGlyphCache::Rasterise(std::string_view character)
{
    plat::GlyphImage image;
    CachedGlyph cell;
    // TakeCell comes last, so a blank or failed glyph uses up no cell. The size checks guard the
    // row copy below.
    if (!Rasterizer().Render(character, height_, face_, &image) || image.width != height_
        || image.height != height_ || !HasInk(image) || !TakeCell(&cell))
        return {};
    gpu::Texture* page = pages_[static_cast<size_t>(cell.page)];
    gpu::LockedRect locked;
    if (gpu::Failed(page->LockRect(0, &locked, 0)))
        return {};
    auto* bytes = static_cast<unsigned char*>(locked.bits);
    // Copied row by row because the page's pitch is wider than a cell's row whenever a page holds
    // several.
    for (int row = 0; row < height_; ++row)
        std::memcpy(bytes + static_cast<size_t>(cell.y + row) * static_cast<size_t>(locked.pitch)
                + static_cast<size_t>(cell.x) * sizeof(uint32_t),
            image.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(height_),
            static_cast<size_t>(height_) * sizeof(uint32_t));
    page->UnlockRect(0);
    return cell;
}

} // namespace dx
