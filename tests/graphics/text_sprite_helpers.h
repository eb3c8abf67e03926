#pragma once

#include "graphics/graphics_manager.h"

#include <gtest/gtest.h>

namespace graphicstest {

inline const char* const kGothicFace = "ＭＳ ゴシック";

// Font slot `slot` holds a font of that face and height, as the reset expects to find it.
inline void MakeFontSlot(int slot, const char* face, int height)
{
    FontSlot& f = g_graphicsManager.fontSlots[slot];
    f.face = face;
    f.height = height;
    ASSERT_EQ(dx::CreateFont(g_graphicsManager.device, height, face, &f.font), gpu::kOk);
}

// Sprite slot `slot` becomes a shown text sprite drawing `text` (kept by the caller) with
// font slot `font`.
inline void MakeTextSprite(int slot, int font, int priority, const char* text, gpu::Rect rect, uint32_t color)
{
    SpriteSlot& s = g_graphicsManager.spriteSlots[slot];
    s.used = 1;
    s.type = kSpriteText;
    s.priority = priority;
    s.texture = font;
    s.shown = 1;
    s.geometry = new SpriteTextGeometry { rect.left, rect.top, rect.right, rect.bottom, color, text };
}

} // namespace graphicstest
