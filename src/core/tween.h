#pragma once

#include <cstdint>
#include <vector>

// A four-component value: a position with a spare fourth component, a rotation, a colour or
// a scale, as the tween's owner decides.
struct TweenVec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const TweenVec4&) const = default;
};

// Moves a value from a start to an end over a whole number of frames, along a precomputed
// list of points: a straight line (mode 1) or a curve that eases out into the end (any other
// mode). The owner calls FrameUpdate once a frame and then applies `current`.
class cTween {
public:
    static constexpr std::int32_t kLinear = 1;

    cTween() = default;

    // Builds the path of `steps` points and restarts the tween; `delay` is kept.
    void SetPath(
        const TweenVec4& startValue, const TweenVec4& endValue, std::int32_t steps, std::int32_t mode);

    // Appends `count` points of the quadratic curve p0 -> p1 -> p2.
    void SetBezierPath(std::int32_t count, const TweenVec4& p0, const TweenVec4& p1, const TweenVec4& p2);

    // current := the next point, or the end once no point is left.
    void Step();

    // One frame: the delay counts down first, then one point per frame. The done counter
    // reads 2 in the update that reaches the end and 0 in the next.
    void FrameUpdate();

    TweenVec4 start { 0.0f, 0.0f, 0.0f, 1.0f };
    TweenVec4 end { 0.0f, 0.0f, 0.0f, 1.0f };
    TweenVec4 current { 0.0f, 0.0f, 0.0f, 1.0f };
    std::int32_t remaining = 0; // points left to step through
    std::int32_t delay = 0; // frames to wait before the first step; set by the owner
    std::int32_t total = 0; // points of the path
    std::int32_t doneCounter = 0; // 1 running, 2 in the update that reached the end, else 0
    std::vector<TweenVec4> points;
};
