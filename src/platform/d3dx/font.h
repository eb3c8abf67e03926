#pragma once

#include "platform/d3dx/font_glyph_cache.h"
#include "platform/gpu/device.h"

#include <memory>
#include <string>
#include <string_view>

namespace dx {

enum TextFormat : uint32_t { kTextExpandTabs = 0x40 };

// A text face at a cell height that draws CP932 text on its device. Text is laid out in
// cells: a double-byte character advances two half-width cells, a single byte one, and a
// half-width cell is half the height. Glyphs are rasterised once and kept (see
// FontGlyphCache). The font holds a reference to its device.
class Font : public gpu::RefCounted {
public:
    const std::string& face() const { return face_; }
    int height() const { return height_; }
    const FontGlyphCache& glyphs() const { return glyphs_; }

    // Draws `count` bytes of `text` (-1: up to its NUL) in `color` from the top-left of
    // `rect`, in pixels of the viewport, clipped to the rectangle. CR, LF and CR LF break
    // lines; with kTextExpandTabs a tab moves to the next stop of 8 half-width cells. The
    // device's states are as before afterwards. Returns the height of the text laid out
    // (lines times the font height); 0 for no text or no rectangle.
    int DrawText(const char* text, int count, const gpu::Rect* rect, uint32_t format, gpu::Color color);

private:
    struct Vertex {
        float x, y, z;
        gpu::Color color;
        float u, v;
    };
    // The quads of one text, as triangle lists by glyph page.
    using PageBatches = std::vector<std::vector<Vertex>>;
    struct ReleaseDevice {
        void operator()(gpu::Device* device) const { device->Release(); }
    };

    friend gpu::Result CreateFont(gpu::Device*, int, const char*, Font**);
    Font(gpu::Device* device, std::string face, int height);
    ~Font() override = default;

    int LayOut(std::string_view text, const gpu::Rect& rect, uint32_t format, gpu::Color color,
        PageBatches* batches);
    // One character's cell at (x, y), clipped, into the batch of its glyph's page.
    void AddCell(std::string_view character, int x, int y, const gpu::Rect& clip, gpu::Color color,
        PageBatches* batches);
    void Draw(const PageBatches& batches);

    std::unique_ptr<gpu::Device, ReleaseDevice> device_; // outlives the glyph pages
    std::string face_;
    int height_;
    FontGlyphCache glyphs_;
};

// Fails for a null device or face, a height out of the rasteriser's range, or when no
// installed font can stand for the face.
gpu::Result CreateFont(gpu::Device* device, int height, const char* face, Font** out);

} // namespace dx
