#pragma once

#include <cstdint>

struct AnmPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The points of the quadratic curve from a start over a control point to an end, handed out
// one at a time in order: point i lies at t = i / (count - 1), t summed in float steps from
// 0 (a single point is the start). Nothing is stored, so a path of any length costs nothing.
class cQuadraticPath {
public:
    void Start(AnmPoint start, AnmPoint control, AnmPoint end, std::int32_t count);
    void Clear() { *this = cQuadraticPath(); }
    // The next point; the curve parameter moves one step on.
    AnmPoint Next();

private:
    AnmPoint start_;
    AnmPoint control_;
    AnmPoint end_;
    float t_ = 0.0f;
    float step_ = 0.0f;
};
