#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagegen {

// A colour with straight (not premultiplied) alpha, every channel 0 to 1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Mix(const Rgba& from, const Rgba& to, float t);

// The picture being drawn: float RGBA texels, row 0 at the top. Pixel (x, y) has its
// centre at (x + 0.5, y + 0.5).
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    Rgba At(int x, int y) const { return texels_[Index(x, y)]; }
    // Replaces every texel.
    void Fill(const Rgba& colour);
    // Multiplies every texel by the colour, channel by channel (alpha too).
    void Multiply(const Rgba& colour);
    // Paints colour over the texel with the given coverage (0 to 1), source over
    // destination; texels outside the canvas are ignored.
    void Blend(int x, int y, const Rgba& colour, float coverage);
    // Multiplies the texel's alpha by factor (0 to 1); texels outside are ignored.
    void ScaleAlpha(int x, int y, float factor);

    // 8-bit R, G, B, A per texel, rounded.
    std::vector<uint8_t> ToRgba8() const;

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

    int width_;
    int height_;
    std::vector<Rgba> texels_;
};

} // namespace imagegen
