#pragma once

#include "canvas.h"

#include <cstdint>

namespace imagegen {

// A rectangle with rounded corners and a border: the border in the edge colour, the
// inside filled from fill to fill2 (top to bottom, or left to right when horizontal).
// Radius 0 gives square corners, border 0 no border.
struct FrameStyle {
    float radius = 0;
    float border = 0;
    Rgba edge;
    Rgba fill;
    Rgba fill2;
    bool horizontal = false;
};

struct Point {
    float x = 0, y = 0;
};

// Every shape is antialiased from its signed distance and painted over the canvas.
void PaintFrame(Canvas& canvas, float x, float y, float w, float h, const FrameStyle& style);
void PaintCircle(Canvas& canvas, Point centre, float radius, const Rgba& colour);
void PaintRing(Canvas& canvas, Point centre, float radius, float width, const Rgba& colour);
// A soft spot: the colour's alpha times (1 - d)^falloff, d the distance from the centre
// scaled so that the edge of the rx by ry ellipse is 1.
void PaintGlow(Canvas& canvas, Point centre, float rx, float ry, const Rgba& colour, float falloff);
// A line of the given width with round ends.
void PaintLine(Canvas& canvas, Point a, Point b, float width, const Rgba& colour);
void PaintTriangle(Canvas& canvas, Point a, Point b, Point c, const Rgba& colour);
// Multiplies the alpha of the texels whose centres lie in the rectangle by a factor
// running from `from` (top, or left when horizontal) to `to`.
void FadeAlpha(Canvas& canvas, float x, float y, float w, float h, float from, float to, bool horizontal);
// count glows of radius rmin to rmax at places in the rectangle drawn from a generator
// seeded with seed, each at a random part of the colour's alpha from 40 % up.
void PaintStars(Canvas& canvas, uint32_t seed, int count, float x, float y, float w, float h, float rmin,
    float rmax, const Rgba& colour);

// A rectangle of whole texels.
struct NoiseArea {
    int x = 0, y = 0, w = 0, h = 0;
};

// Value noise over the area that tiles at its edges: the colour from `from` to `to` by the
// noise's value, painted over every texel of the area. The first octave has `cells` cells
// across, each further one twice as many at half the strength.
void PaintNoise(Canvas& canvas, const NoiseArea& area, uint32_t seed, int cells, int octaves,
    const Rgba& from, const Rgba& to);

} // namespace imagegen
