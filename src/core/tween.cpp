/*
 * Precomputes the points of a line or curve in SetPath, then plays them back one per FrameUpdate.
 * The remaining count drives playback: FrameUpdate lowers it and Step derives the point's index
 * from it, so the two rely on that order.
 */
#include "core/tween.h"

namespace {

void AppendLine(
    std::vector<TweenVec4>& points, const TweenVec4& from, const TweenVec4& to, std::int32_t steps)
{
    const auto scale = static_cast<float>(1.0 / steps);
    const float dx = (to.x - from.x) * scale;
    const float dy = (to.y - from.y) * scale;
    const float dz = (to.z - from.z) * scale;
    // Starts as a copy of `from`, so w keeps the start's value along the line; only Step's final
    // assignment brings in the end's w.
    TweenVec4 point = from;
    for (std::int32_t k = 1; k <= steps; ++k) {
        point.x += dx;
        point.y += dy;
        point.z += dz;
        points.push_back(point);
    }
}

float Blend(float p0, float p1, float p2, float t)
{
    const float u = 1.0f - t;
    return p0 * (u * u) + p1 * (2.0f * t * u) + p2 * (t * t);
}

} // namespace

void cTween::SetPath(
    const TweenVec4& startValue, const TweenVec4& endValue, std::int32_t steps, std::int32_t mode)
{
    points.clear();
    start = startValue;
    end = endValue;
    if (mode == kLinear) {
        if (steps > 0)
            AppendLine(points, start, end, steps);
    } else {
        // Using the end as control point too gives the ease-out: from 0 to 10, t = 0.5 already
        // yields 7.5.
        SetBezierPath(steps, start, end, end);
    }
    remaining = steps;
    total = steps;
    doneCounter = 1;
    current = start;
}

void cTween::SetBezierPath(std::int32_t count, const TweenVec4& p0, const TweenVec4& p1, const TweenVec4& p2)
{
    if (count <= 0)
        return;
    if (count == 1) {
        points.push_back(p0);
        return;
    }
    // Spans t from 0 to 1 with both ends included, hence the separate case for a single point,
    // which would divide by zero.
    const auto dt = static_cast<float>(1.0 / (count - 1));
    float t = 0.0f;
    for (std::int32_t i = 0; i < count; ++i, t += dt)
        points.push_back({ Blend(p0.x, p1.x, p2.x, t), Blend(p0.y, p1.y, p2.y, t), Blend(p0.z, p1.z, p2.z, t),
            Blend(p0.w, p1.w, p2.w, t) });
}

void cTween::Step()
{
    // FrameUpdate has already lowered `remaining`: with 3 points the first step sees 2 and takes
    // index 0. At 0 the exact end replaces the last point and its rounding error.
    const std::int32_t index = total - remaining - 1;
    if (index >= 0 && index < static_cast<std::int32_t>(points.size()))
        current = points[static_cast<std::size_t>(index)];
    if (remaining == 0) {
        current = end;
        doneCounter += 1;
    }
}

void cTween::FrameUpdate()
{
    if (doneCounter > 1)
        doneCounter = 0;
    // Tested before the decrement, so a delay of 2 holds back three updates (2, 1, 0). Resetting
    // to -1 below keeps the counter from running down.
    if (delay-- >= 0)
        return;
    delay = -1;
    if (remaining-- > 0)
        Step();
}
