#include "paths.h"

#include "shape_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace imagegen {
namespace {

// Farther than any picture: a texel no edge comes near.
constexpr float kFar = 1e9f;

// The point where a phantom neighbour beyond `from` makes the curve leave `from`
// straight toward `to`.
Point Mirror(Point from, Point to)
{
    return { 2 * from.x - to.x, 2 * from.y - to.y };
}

// Appends the span from p1 to p2 of the centripetal Catmull-Rom curve through p0 to p3,
// without its end point.
void AppendSpan(Point p0, Point p1, Point p2, Point p3, std::vector<Point>* out)
{
    const auto knot = [](Point a, Point b) { return std::max(std::sqrt(Distance(a, b)), 1e-3f); };
    const float t1 = knot(p0, p1);
    const float t2 = t1 + knot(p1, p2);
    const float t3 = t2 + knot(p2, p3);
    const int steps = std::clamp(static_cast<int>(std::ceil(Distance(p1, p2) / 2)), 2, 64);
    for (int i = 0; i < steps; ++i) {
        const float t = t1 + (t2 - t1) * i / steps;
        const Point a1 = PointAlong(p0, p1, t / t1);
        const Point a2 = PointAlong(p1, p2, (t - t1) / (t2 - t1));
        const Point a3 = PointAlong(p2, p3, (t - t2) / (t3 - t2));
        const Point b1 = PointAlong(a1, a2, t / t2);
        const Point b2 = PointAlong(a2, a3, (t - t1) / (t3 - t1));
        out->push_back(PointAlong(b1, b2, (t - t1) / (t2 - t1)));
    }
}

// The span from points[i] to points[i + 1] (indices wrap when closed), bent sharply at
// corners and at the ends of an open path.
void AppendPathSpan(const std::vector<PathPoint>& points, size_t i, bool closed, std::vector<Point>* out)
{
    const size_t n = points.size();
    const PathPoint& from = points[i];
    const PathPoint& to = points[(i + 1) % n];
    const bool firstSpan = !closed && i == 0;
    const bool lastSpan = !closed && i + 2 >= n;
    const Point before = from.corner || firstSpan ? Mirror(from.at, to.at) : points[(i + n - 1) % n].at;
    const Point after = to.corner || lastSpan ? Mirror(to.at, from.at) : points[(i + 2) % n].at;
    AppendSpan(before, from.at, to.at, after, out);
}

// A box over every point, widened by margin on each side.
Box PointBounds(const Canvas& canvas, const std::vector<Point>& points, float margin)
{
    float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return Bounds(canvas, left - margin, top - margin, right + margin, bottom + margin);
}

// A value per texel of a box.
class BoxBuffer {
public:
    BoxBuffer(const Box& box, float initial)
        : box_(box)
        , values_(static_cast<size_t>(box.width()) * box.height(), initial)
    {
    }
    float& At(int x, int y)
    {
        return values_[static_cast<size_t>(y - box_.y0) * box_.width() + (x - box_.x0)];
    }

    // Calls visit(x, y, texel centre) for the texels of the box that lie within margin of
    // the segment a-b's bounding rectangle.
    template <class Visit> void ForNear(Point a, Point b, float margin, Visit visit)
    {
        const int x0 = std::max(box_.x0, static_cast<int>(std::floor(std::min(a.x, b.x) - margin)));
        const int x1 = std::min(box_.x1, static_cast<int>(std::ceil(std::max(a.x, b.x) + margin)) + 1);
        const int y0 = std::max(box_.y0, static_cast<int>(std::floor(std::min(a.y, b.y) - margin)));
        const int y1 = std::min(box_.y1, static_cast<int>(std::ceil(std::max(a.y, b.y) + margin)) + 1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                visit(x, y, Point { x + 0.5f, y + 0.5f });
        }
    }

private:
    Box box_;
    std::vector<float> values_;
};

// The x of every crossing of the polygon's edges with the line at height y, sorted;
// an edge counts from its upper end up to, not including, its lower end.
std::vector<float> Crossings(const std::vector<Point>& outline, float y)
{
    std::vector<float> xs;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point a = outline[i];
        const Point b = outline[(i + 1) % outline.size()];
        if ((a.y <= y) != (b.y <= y))
            xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

} // namespace

std::vector<Point> SmoothClosed(const std::vector<PathPoint>& points)
{
    std::vector<Point> out;
    for (size_t i = 0; points.size() >= 3 && i < points.size(); ++i)
        AppendPathSpan(points, i, true, &out);
    return out;
}

std::vector<Point> SmoothOpen(const std::vector<PathPoint>& points)
{
    std::vector<Point> out;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        AppendPathSpan(points, i, false, &out);
    if (!points.empty())
        out.push_back(points.back().at);
    return out;
}

std::vector<Point> EllipseOutline(Point centre, float rx, float ry, float angleDegrees)
{
    const float turn = angleDegrees * std::numbers::pi_v<float> / 180;
    const float c = std::cos(turn), s = std::sin(turn);
    const int count = std::clamp(static_cast<int>(std::ceil(std::max(rx, ry) * 2)), 16, 1024);
    std::vector<Point> out;
    for (int i = 0; i < count; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * i / count;
        const float x = rx * std::cos(a), y = ry * std::sin(a);
        out.push_back({ centre.x + x * c - y * s, centre.y + x * s + y * c });
    }
    return out;
}

void PaintPolygon(Canvas& canvas, const std::vector<Point>& outline, const OutlineStyle& style)
{
    if (outline.size() < 3)
        return;
    const float border = std::max(style.border, 0.0f);
    const float reach = border + 1;
    const Box box = PointBounds(canvas, outline, 1);
    if (box.width() == 0 || box.height() == 0)
        return;
    // Distances matter only near the outline: farther texels are wholly inside or out.
    BoxBuffer distance(box, kFar);
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point a = outline[i], b = outline[(i + 1) % outline.size()];
        distance.ForNear(a, b, reach, [&](int x, int y, Point p) {
            float& d = distance.At(x, y);
            d = std::min(d, SegmentDistance(p, a, b));
        });
    }
    for (int y = box.y0; y < box.y1; ++y) {
        const std::vector<float> xs = Crossings(outline, y + 0.5f);
        size_t passed = 0;
        for (int x = box.x0; x < box.x1; ++x) {
            while (passed < xs.size() && xs[passed] < x + 0.5f)
                ++passed;
            const float d = passed % 2 ? -distance.At(x, y) : distance.At(x, y);
            const Rgba colour = border > 0 ? Mix(style.edge, style.fill, Coverage(d + border)) : style.fill;
            canvas.Blend(x, y, colour, Coverage(d));
        }
    }
}

void PaintStroke(
    Canvas& canvas, const std::vector<Point>& points, float width, float width2, const Rgba& colour)
{
    if (points.empty())
        return;
    std::vector<float> along(points.size(), 0);
    for (size_t i = 1; i < points.size(); ++i)
        along[i] = along[i - 1] + Distance(points[i], points[i - 1]);
    const float total = along.back();
    const auto radius = [&](size_t i) {
        const float t = total > 0 ? along[i] / total : 0;
        return std::max(width + (width2 - width) * t, 0.0f) / 2;
    };
    const float widest = std::max(width, width2) / 2 + 1;
    const Box box = PointBounds(canvas, points, widest);
    if (box.width() == 0 || box.height() == 0)
        return;
    BoxBuffer coverage(box, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        const Point a = points[i];
        const Point b = i + 1 < points.size() ? points[i + 1] : a;
        const float ra = radius(i), rb = i + 1 < points.size() ? radius(i + 1) : ra;
        coverage.ForNear(a, b, std::max(ra, rb) + 1, [&](int x, int y, Point p) {
            const float h = SegmentParameter(p, a, b);
            const float d = Distance(p, PointAlong(a, b, h)) - (ra + (rb - ra) * h);
            float& c = coverage.At(x, y);
            c = std::max(c, Coverage(d));
        });
    }
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x)
            canvas.Blend(x, y, colour, coverage.At(x, y));
    }
}

} // namespace imagegen
