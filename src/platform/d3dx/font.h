#pragma once

#include "platform/gpu/device.h"

#include <string>

namespace dx {

enum TextFormat : uint32_t { kTextExpandTabs = 0x40 };

// A text face at a height, for drawing text on the device. Glyph drawing is not provided
// yet: DrawText measures nothing and draws nothing (the game makes no text sprite).
class Font : public gpu::RefCounted {
public:
    const std::string& face() const { return face_; }
    int height() const { return height_; }
    // Returns the height of the text drawn; 0 when nothing was drawn.
    int DrawText(const char* text, int count, const gpu::Rect* rect, uint32_t format, gpu::Color color);

private:
    friend gpu::Result CreateFont(gpu::Device*, int, const char*, Font**);
    Font(std::string face, int height);

    std::string face_;
    int height_;
};

// Fails for a null face or a height of 0 or less.
gpu::Result CreateFont(gpu::Device* device, int height, const char* face, Font** out);

} // namespace dx
