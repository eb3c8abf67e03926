/*
 * Paints frames, circles, glows, lines, noise and other shapes onto a canvas one texel at a time.
 * Most painters cut the shape's area to the canvas with Bounds and hand PaintBox a callback that
 * turns a distance at the texel centre into coverage. Glows use a smooth falloff as their
 * coverage, and stars are glows. FadeAlpha and PaintNoise run loops of their own. Randomness comes
 * only from Sequence, so a seed fixes the result as long as numbers are drawn in the same order.
 */
#include "shapes.h"

#include "shape_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace imagegen {
namespace {

// Calls shade(texel centre) for each texel of the box; shade gives the colour to paint
// and its coverage.
template <class Shade> void PaintBox(Canvas& canvas, const Box& box, Shade shade)
{
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            Rgba colour;
            const float coverage = shade(Point { x + 0.5f, y + 0.5f }, &colour);
            canvas.Blend(x, y, colour, coverage);
        }
    }
}

// Signed distance from p to a rounded box of half size (hx, hy) centred at the origin.
float RoundedBoxDistance(Point p, float hx, float hy, float radius)
{
    // Positive qx or qy means p lies past the centre of the corner's circle on that axis.
    const float qx = std::abs(p.x) - hx + radius;
    const float qy = std::abs(p.y) - hy + radius;
    // The first term measures beyond those centres, the second inside them. With hx 10, hy 5,
    // radius 2, the point (10, 0) gives 2 + 0 - 2 = 0, on the edge; the origin gives 0 - 3 - 2 =
    // -5.
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The distance to the nearest edge, made negative when p is on the same side of all three. Either
// sign will do, so the corners may run clockwise or anticlockwise.
float TriangleDistance(Point p, Point a, Point b, Point c)
{
    const float edge
        = std::min({ SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a) });
    const float s0 = Cross(Minus(b, a), Minus(p, a));
    const float s1 = Cross(Minus(c, b), Minus(p, b));
    const float s2 = Cross(Minus(a, c), Minus(p, c));
    const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    return inside ? -edge : edge;
}

// The generator of the star field (a 32-bit linear congruential step), 0 to 1.
class Sequence {
public:
    explicit Sequence(uint32_t seed)
        : state_(seed)
    {
    }
    float Next()
    {
        // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus.
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest, so they are dropped; the 24 left fit a
        // float exactly and keep the result below 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }

private:
    uint32_t state_;
};

} // namespace

void PaintFrame(Canvas& canvas, float x, float y, float w, float h, const FrameStyle& style)
{
    if (w <= 0 || h <= 0)
        return;
    const Point centre { x + w / 2, y + h / 2 };
    // A 100 by 20 frame asked for radius 50 gets 10, which makes its short ends half circles.
    const float radius = std::clamp(style.radius, 0.0f, std::min(w, h) / 2);
    PaintBox(canvas, Bounds(canvas, x, y, x + w, y + h), [&](Point p, Rgba* colour) {
        // The border is found from this same distance: with border 3, d = -1 gives Coverage(2) =
        // 0, the edge colour, and d = -5 gives Coverage(-2) = 1, the inside.
        const float d = RoundedBoxDistance(Minus(p, centre), w / 2, h / 2, radius);
        const float t = style.horizontal ? (p.x - x) / std::max(w, 1.0f) : (p.y - y) / std::max(h, 1.0f);
        // The box has spare texels around the frame, where t falls outside 0 to 1.
        const Rgba inside = Mix(style.fill, style.fill2, std::clamp(t, 0.0f, 1.0f));
        *colour = style.border > 0 ? Mix(style.edge, inside, Coverage(d + style.border)) : inside;
        return Coverage(d);
    });
}

void PaintCircle(Canvas& canvas, Point centre, float radius, const Rgba& colour)
{
    PaintBox(canvas,
        Bounds(canvas, centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius),
        [&](Point p, Rgba* out) {
            *out = colour;
            return Coverage(Length(p.x - centre.x, p.y - centre.y) - radius);
        });
}

void PaintRing(Canvas& canvas, Point centre, float radius, float width, const Rgba& colour)
{
    const float outer = radius + width / 2;
    PaintBox(canvas, Bounds(canvas, centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer),
        [&](Point p, Rgba* out) {
            *out = colour;
            // The absolute value folds both edges into one. With radius 10 and width 4, a texel 9
            // from the centre gives 1 - 2 = -1, covered, and one at 12 or at 8 gives 0, half
            // covered.
            return Coverage(std::abs(Length(p.x - centre.x, p.y - centre.y) - radius) - width / 2);
        });
}

void PaintGlow(Canvas& canvas, Point centre, float rx, float ry, const Rgba& colour, float falloff)
{
    // The radii are divisors below.
    if (rx <= 0 || ry <= 0)
        return;
    PaintBox(canvas, Bounds(canvas, centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry),
        [&](Point p, Rgba* out) {
            const float d = Length((p.x - centre.x) / rx, (p.y - centre.y) / ry);
            *out = colour;
            // Halfway out with falloff 2 the coverage is 0.25. The test for d >= 1 also keeps pow
            // from a negative base, which has no real result for a fractional falloff.
            return d >= 1 ? 0.0f : std::pow(1 - d, falloff);
        });
}

void PaintLine(Canvas& canvas, Point a, Point b, float width, const Rgba& colour)
{
    const float r = width / 2;
    PaintBox(canvas,
        Bounds(canvas, std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
            std::max(a.y, b.y) + r),
        [&](Point p, Rgba* out) {
            *out = colour;
            // When a and b coincide, SegmentParameter gives 0 and the line becomes a dot of radius
            // r.
            return Coverage(SegmentDistance(p, a, b) - r);
        });
}

void PaintTriangle(Canvas& canvas, Point a, Point b, Point c, const Rgba& colour)
{
    PaintBox(canvas,
        Bounds(canvas, std::min({ a.x, b.x, c.x }), std::min({ a.y, b.y, c.y }), std::max({ a.x, b.x, c.x }),
            std::max({ a.y, b.y, c.y })),
        [&](Point p, Rgba* out) {
            *out = colour;
            return Coverage(TriangleDistance(p, a, b, c));
        });
}

void FadeAlpha(Canvas& canvas, float x, float y, float w, float h, float from, float to, bool horizontal)
{
    // Texel t is inside when its centre t + 0.5 lies in [start, start + size).
    const auto first = [](float start) { return static_cast<int>(std::ceil(start - 0.5f)); };
    // With x = 2 and w = 3 this covers texels 2 to 4. Rectangles that share a side share no texel,
    // since one's end is the other's start. An empty size leaves no texels, so the division by w
    // or h is not reached.
    const int x0 = std::max(0, first(x)), x1 = std::min(canvas.width(), first(x + w));
    const int y0 = std::max(0, first(y)), y1 = std::min(canvas.height(), first(y + h));
    for (int ty = y0; ty < y1; ++ty) {
        for (int tx = x0; tx < x1; ++tx) {
            // Sampled at texel centres: x = 0, w = 4, from 1 to 0 gives factors 0.875, 0.625,
            // 0.375 and 0.125.
            const float t = horizontal ? (tx + 0.5f - x) / w : (ty + 0.5f - y) / h;
            canvas.ScaleAlpha(tx, ty, from + (to - from) * t);
        }
    }
}

void PaintStars(Canvas& canvas, uint32_t seed, int count, float x, float y, float w, float h, float rmin,
    float rmax, const Rgba& colour)
{
    Sequence random(seed);
    for (int i = 0; i < count; ++i) {
        // Each star draws four numbers in a fixed order: x, y, radius, alpha. Braces evaluate left
        // to right, so x comes before y. Another draw or a new order would move the stars, while a
        // higher count only adds stars after the existing ones.
        const Point at { x + random.Next() * w, y + random.Next() * h };
        const float r = rmin + random.Next() * (rmax - rmin);
        Rgba star = colour;
        star.a *= 0.4f + 0.6f * random.Next();
        PaintGlow(canvas, at, r, r, star, 2.0f);
    }
}

void PaintNoise(Canvas& canvas, const NoiseArea& area, uint32_t seed, int cells, int octaves,
    const Rgba& from, const Rgba& to)
{
    // Each octave a lattice of cells x cells random values that wraps at the picture's edges
    // (twice as many cells as the octave before, half as strong), smoothly interpolated.
    struct Octave {
        int cx, cy;
        std::vector<float> values;
    };
    Sequence random(seed);
    std::vector<Octave> layers;
    float total = 0;
    for (int o = 0, n = cells; o < octaves; ++o, n *= 2) {
        // Rows follow the area's proportions, but at least one is kept: 4 cells over 64 by 8
        // texels would round down to 0.
        Octave layer { n, std::max(1, n * area.h / area.w), {} };
        // The octaves fill one after another from one generator, so adding an octave leaves the
        // earlier lattices as they were.
        for (int i = 0; i < layer.cx * layer.cy; ++i)
            layer.values.push_back(random.Next());
        layers.push_back(std::move(layer));
        // Three octaves add up to 1 + 0.5 + 0.25 = 1.75; dividing by this later brings the value
        // back to between 0 and 1.
        total += 1.0f / static_cast<float>(1 << o);
    }
    // Its slope is zero at 0 and 1, so neighbouring cells meet without a crease.
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) {
            float value = 0;
            for (size_t o = 0; o < layers.size(); ++o) {
                const Octave& l = layers[o];
                // Texel to lattice position: x = 20 in a width of 64 with 4 cells gives 20.5 * 4 /
                // 64 = 1.28, cell 1 and fraction 0.28.
                const float fx = (x + 0.5f) * l.cx / area.w, fy = (y + 0.5f) * l.cy / area.h;
                const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
                const float tx = smooth(fx - x0), ty = smooth(fy - y0);
                auto at = [&](int i, int j) {
                    // The column after the last is column 0 again, and rows likewise, which makes
                    // the opposite edges join.
                    return l.values[((j % l.cy + l.cy) % l.cy) * l.cx + (i % l.cx + l.cx) % l.cx];
                };
                const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                value += (top + (bottom - top) * ty) / static_cast<float>(1 << o);
            }
            canvas.Blend(area.x + x, area.y + y, Mix(from, to, value / total), 1.0f);
        }
    }
}

} // namespace imagegen
