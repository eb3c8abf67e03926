#pragma once

#include "ui/hmes.h"

// A text window whose glyphs are cut from the glyph atlases through the glyph table:
// "font/font19.png" for size 19, "font/font25.png" (25-pixel glyphs) for every other size,
// laid out on the window's own pitch. Font face and shadow are ignored.
class cGMes : public cHMes {
public:
    static constexpr int kSmallGlyphSize = 19;
    static constexpr int kLargeGlyphSize = 25;

    void SetText(const char* text, float x, float y, int priority, int size, int interval,
        std::uint32_t color, int fontFace, int shadow) override;

protected:
    void MakeGlyph(cGlyphCell& cell, const char* character) override;
};
