#pragma once

#include "shapes.h"

#include <algorithm>
#include <cmath>

// Small geometry shared by the painters: every edge is antialiased from a distance in
// pixels, 0 on the edge and negative inside.
namespace imagegen {

inline float Coverage(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

inline float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

inline float Dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}

inline float Cross(Point a, Point b)
{
    return a.x * b.y - a.y * b.x;
}

inline Point Minus(Point a, Point b)
{
    return { a.x - b.x, a.y - b.y };
}

// Where along the segment a-b (0 at a, 1 at b) the point nearest p lies.
inline float SegmentParameter(Point p, Point a, Point b)
{
    const Point ba = Minus(b, a);
    const float len2 = Dot(ba, ba);
    return len2 > 0 ? std::clamp(Dot(Minus(p, a), ba) / len2, 0.0f, 1.0f) : 0.0f;
}

// The point a fraction t of the way from a to b.
inline Point PointAlong(Point a, Point b, float t)
{
    return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
}

inline float Distance(Point a, Point b)
{
    return Length(a.x - b.x, a.y - b.y);
}

inline float SegmentDistance(Point p, Point a, Point b)
{
    return Distance(p, PointAlong(a, b, SegmentParameter(p, a, b)));
}

// Texels x0 <= x < x1, y0 <= y < y1 of a canvas.
struct Box {
    int x0, y0, x1, y1;

    int width() const { return std::max(0, x1 - x0); }
    int height() const { return std::max(0, y1 - y0); }
};

// The texels that an area from (left, top) to (right, bottom) touches, with one texel
// to spare for the antialiased edge, cut to the canvas.
inline Box Bounds(const Canvas& canvas, float left, float top, float right, float bottom)
{
    return { std::max(0, static_cast<int>(std::floor(left)) - 1),
        std::max(0, static_cast<int>(std::floor(top)) - 1),
        std::min(canvas.width(), static_cast<int>(std::ceil(right)) + 1),
        std::min(canvas.height(), static_cast<int>(std::ceil(bottom)) + 1) };
}

} // namespace imagegen
