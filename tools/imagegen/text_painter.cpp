/*
 * Draws text and digit rows by collecting glyph coverage in a mask the size of the canvas and
 * blending that mask once at the end. PaintText converts UTF-8 to code page 932, splits it into
 * characters and moves a pen along them; PaintDigits places ten glyphs in fixed cells instead.
 * Both go through Render, Stamp and PaintMask in that order. Since the canvas is touched only in
 * PaintMask, a character that cannot be rendered leaves it unchanged, and one glyph's outline
 * cannot cover its neighbour's ink.
 */
#include "text_painter.h"

#include "platform/text/cp932.h"
#include "platform/text/lead_byte.h"

#include <algorithm>
#include <cmath>

namespace imagegen {
namespace {

const std::string kFullWidthSpace = "\x81\x40";

// Cuts the text into strings of one or two bytes, and Advance later tells full from half width by
// that length. A lead byte at the very end has no second byte and becomes a character of its own.
std::vector<std::string> SplitCharacters(const std::string& cp932)
{
    std::vector<std::string> chars;
    for (size_t i = 0; i < cp932.size();) {
        const size_t n
            = plat::IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
        chars.push_back(cp932.substr(i, n));
        i += n;
    }
    return chars;
}

// With height 15 and spacing 1, a two-byte character advances 16 pixels and a one-byte one 8.5;
// PaintText keeps the fraction in its pen and rounds only when stamping.
float Advance(const std::string& character, const TextStyle& style)
{
    return (character.size() == 2 ? style.height : style.height / 2.0f) + style.spacing;
}

// The largest coverage within radius of each texel.
std::vector<float> Dilate(const std::vector<float>& coverage, int width, int height, float radius)
{
    const int r = static_cast<int>(std::ceil(radius));
    std::vector<float> out(coverage.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    // The weight falls from 1 to 0 across one texel centred on the radius, which
                    // softens the outline's edge. For radius 1 the texel itself counts fully, a
                    // direct neighbour 0.5 and a diagonal one about 0.09.
                    const float reach
                        = std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    best = std::max(best, coverage[static_cast<size_t>(sy) * width + sx] * reach);
                }
            }
            out[static_cast<size_t>(y) * width + x] = best;
        }
    }
    return out;
}

} // namespace

bool TextPainter::Render(
    const std::string& cp932Char, const TextStyle& style, plat::GlyphImage* glyph, std::string* error)
{
    static const std::string gothic = plat::Utf8ToCp932("ＭＳ ゴシック");
    static const std::string mincho = plat::Utf8ToCp932("ＭＳ 明朝");
    // Spaces succeed with an empty glyph and never reach the rasteriser; the caller still advances
    // its pen over them.
    if (cp932Char == " " || cp932Char == kFullWidthSpace) {
        *glyph = {};
        return true;
    }
    if (!rasterizer_.Render(cp932Char, style.height, style.mincho ? mincho : gothic, glyph)) {
        *error = "\"" + plat::Cp932ToUtf8(cp932Char) + "\" cannot be drawn at " + std::to_string(style.height)
            + " pixels";
        return false;
    }
    return true;
}

// Merges a glyph into the mask, dropping whatever falls outside it, so text may run over the
// canvas edge. Bold is a second pass one pixel to the right.
void TextPainter::Stamp(const plat::GlyphImage& glyph, int left, int top, bool bold, Mask* mask)
{
    for (int pass = 0; pass < (bold ? 2 : 1); ++pass) {
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                const int mx = left + x + pass, my = top + y;
                if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height)
                    continue;
                // Coverage is the top byte of the pixel, scaled to 0 to 1. Taking the maximum
                // keeps overlapping glyphs and the bold pass within that range.
                const float a = (glyph.pixels[static_cast<size_t>(y) * glyph.width + x] >> 24) / 255.0f;
                float& c = mask->coverage[static_cast<size_t>(my) * mask->width + mx];
                c = std::max(c, a);
            }
        }
    }
}

void TextPainter::PaintMask(Canvas& canvas, const Mask& mask, const TextStyle& style)
{
    if (style.outlineWidth > 0) {
        // The ring also fills the area under the ink, so the ink's soft edges blend into the
        // outline colour and not into the background. It has to be painted first.
        const std::vector<float> ring = Dilate(mask.coverage, mask.width, mask.height, style.outlineWidth);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                canvas.Blend(x, y, style.outline, ring[static_cast<size_t>(y) * mask.width + x]);
    }
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            canvas.Blend(x, y, style.colour, mask.coverage[static_cast<size_t>(y) * mask.width + x]);
}

bool TextPainter::PaintText(
    Canvas& canvas, float x, float y, const std::string& utf8, const TextStyle& style, std::string* error)
{
    const std::string cp932 = plat::Utf8ToCp932(utf8);
    // A character that does not survive the trip to the code page and back was lost or replaced,
    // so the text is refused before anything is drawn.
    if (plat::Cp932ToUtf8(cp932) != utf8) {
        *error = "\"" + utf8 + "\" has characters the game's code page lacks";
        return false;
    }
    const std::vector<std::string> chars = SplitCharacters(cp932);
    float width = 0;
    for (const std::string& c : chars)
        width += Advance(c, style);
    // For a width of 40 and x = 100 the pen starts at 100, 80 or 60 for left, centre and right.
    // The width includes the spacing after the last character.
    float pen = style.align == Align::Left ? x : style.align == Align::Centre ? x - width / 2 : x - width;
    Mask mask { canvas.width(), canvas.height(),
        std::vector<float>(static_cast<size_t>(canvas.width()) * canvas.height()) };
    for (const std::string& c : chars) {
        plat::GlyphImage glyph;
        if (!Render(c, style, &glyph, error))
            return false;
        Stamp(glyph, static_cast<int>(std::lround(pen)), static_cast<int>(std::lround(y)), style.bold, &mask);
        pen += Advance(c, style);
    }
    PaintMask(canvas, mask, style);
    return true;
}

bool TextPainter::PaintDigits(
    Canvas& canvas, float x, float y, int cell, const TextStyle& style, std::string* error)
{
    Mask mask { canvas.width(), canvas.height(),
        std::vector<float>(static_cast<size_t>(canvas.width()) * canvas.height()) };
    for (int d = 0; d < 10; ++d) {
        plat::GlyphImage glyph;
        if (!Render(std::string(1, static_cast<char>('0' + d)), style, &glyph, error))
            return false;
        const plat::GlyphMetrics& m = glyph.metrics;
        // Centres the ink and not the glyph's cell: ink 10 wide in a cell of 32 starts 11 pixels
        // in, and bold counts as one column more. The style's alignment and spacing play no part
        // here.
        const float inkLeft = x + d * cell + (cell - m.blackBoxX - (style.bold ? 1 : 0)) / 2.0f;
        const float inkTop = y + (cell - m.blackBoxY) / 2.0f;
        // Stamp takes the corner of the glyph image, so the ink's offset inside that image is
        // subtracted from where the ink should land.
        Stamp(glyph, static_cast<int>(std::lround(inkLeft)) - m.originX,
            static_cast<int>(std::lround(inkTop)) - (m.ascent - m.originY), style.bold, &mask);
    }
    PaintMask(canvas, mask, style);
    return true;
}

} // namespace imagegen
