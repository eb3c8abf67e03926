#pragma once

#include "canvas.h"
#include "platform/text/glyph_rasterizer.h"

#include <string>
#include <vector>

namespace imagegen {

enum class Align { Left, Centre, Right };

struct TextStyle {
    int height = 16; // glyph cell height in pixels
    Rgba colour;
    Rgba outline; // drawn around the ink when outlineWidth > 0
    float outlineWidth = 0;
    float spacing = 0; // extra pixels after every character
    Align align = Align::Left;
    bool bold = false; // the ink doubled one pixel to the right
    bool mincho = false; // the mincho face instead of the gothic
};

// Text drawn with the game's glyph rasteriser: double-byte characters advance by the
// cell height, single-byte ones by half of it.
class TextPainter {
public:
    // utf8: the text; (x, y): the top-left of the first cell, or the top-centre or
    // top-right of the line by the style's alignment. False with a message for a
    // character the game's code page or the font cannot draw.
    bool PaintText(Canvas& canvas, float x, float y, const std::string& utf8, const TextStyle& style,
        std::string* error);
    // The digits 0 to 9, each with its ink centred in a square cell, cell d at
    // x + d * cell.
    bool PaintDigits(Canvas& canvas, float x, float y, int cell, const TextStyle& style, std::string* error);

private:
    // Coverage of the ink, one float per canvas texel.
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<float> coverage;
    };

    bool Render(
        const std::string& cp932Char, const TextStyle& style, plat::GlyphImage* glyph, std::string* error);
    static void Stamp(const plat::GlyphImage& glyph, int left, int top, bool bold, Mask* mask);
    static void PaintMask(Canvas& canvas, const Mask& mask, const TextStyle& style);

    plat::GlyphRasterizer rasterizer_;
};

} // namespace imagegen
