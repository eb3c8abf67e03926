/*
 * Holds a picture as float texels and does the arithmetic of painting on it. A new canvas is
 * transparent black; Fill and Multiply work on the whole picture, while Blend and ScaleAlpha
 * change a single texel. Colour channels are not limited while painting; ToRgba8 clamps them when
 * it makes the bytes.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace imagegen {

Rgba Mix(const Rgba& from, const Rgba& to, float t)
{
    return { from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
        from.a + (to.a - from.a) * t };
}

Canvas::Canvas(int width, int height)
    : width_(width)
    , height_(height)
    , texels_(static_cast<size_t>(width) * height)
{
}

void Canvas::Fill(const Rgba& colour)
{
    std::fill(texels_.begin(), texels_.end(), colour);
}

void Canvas::Multiply(const Rgba& colour)
{
    for (Rgba& t : texels_)
        t = { t.r * colour.r, t.g * colour.g, t.b * colour.b, t.a * colour.a };
}

void Canvas::Blend(int x, int y, const Rgba& colour, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    const float sa = colour.a * std::clamp(coverage, 0.0f, 1.0f);
    if (sa <= 0)
        return;
    // Colours are weighted by their alpha and divided by the new alpha, which is above 0 because
    // sa is. Opaque paint at coverage 0.5 averages with an opaque texel; over a transparent one
    // keep is 0, so the paint's colour stays pure and alpha becomes 0.5.
    Rgba& d = texels_[Index(x, y)];
    const float keep = d.a * (1 - sa);
    const float a = sa + keep;
    d.r = (colour.r * sa + d.r * keep) / a;
    d.g = (colour.g * sa + d.g * keep) / a;
    d.b = (colour.b * sa + d.b * keep) / a;
    d.a = a;
}

void Canvas::ScaleAlpha(int x, int y, float factor)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    texels_[Index(x, y)].a *= std::clamp(factor, 0.0f, 1.0f);
}

std::vector<uint8_t> Canvas::ToRgba8() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(texels_.size() * 4);
    // Rounds to the nearest value: 0.5 gives 127.5 and so 128.
    const auto byte
        = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (const Rgba& t : texels_) {
        bytes.push_back(byte(t.r));
        bytes.push_back(byte(t.g));
        bytes.push_back(byte(t.b));
        bytes.push_back(byte(t.a));
    }
    return bytes;
}

} // namespace imagegen
