/*
 * Hands out points of a quadratic curve: Start stores the curve and the step, and Next evaluates
 * at t before advancing it.
 */
#include "ui/anm_path.h"

namespace {

float Blend(float p0, float p1, float p2, float t)
{
    const float u = 1.0f - t;
    return p0 * (u * u) + p1 * (2.0f * t * u) + p2 * (t * t);
}

} // namespace

void cQuadraticPath::Start(AnmPoint start, AnmPoint control, AnmPoint end, std::int32_t count)
{
    start_ = start;
    control_ = control;
    end_ = end;
    t_ = 0.0f;
    // With 5 points the step is 1 / 4 = 0.25; a count of 1 or less would divide by zero or run
    // backwards, so t stays at 0.
    step_ = count > 1 ? static_cast<float>(1.0 / (count - 1)) : 0.0f;
}

AnmPoint cQuadraticPath::Next()
{
    const AnmPoint p { Blend(start_.x, control_.x, end_.x, t_), Blend(start_.y, control_.y, end_.y, t_) };
    t_ += step_;
    return p;
}
