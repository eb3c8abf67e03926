#pragma once

#include <cstdint>

// A named texture: handle i of the texture manager always uses texture slot i of the
// graphics manager. An empty name means the handle is free.
struct TextureHandle {
    char name[128] = {};
    std::int32_t slot = -1;  // texture slot, -1 = none
    std::int32_t width = 0;  // pixels of level 0
    std::int32_t height = 0;
};

inline constexpr int kTextureHandleCount = 1024;
