#pragma once

#include "ui/obj2d.h"

#include <cstdint>

// A self-running tween of one property: `delta` added each frame while `frames` is above
// 0, and the property set exactly to `target` in its last frame.
struct LayerTween {
    std::int32_t frames = 0;
    float delta = 0.0f;
    float target = 0.0f;
};

// The common building block of the interface: a 2D object with five tweens that snap to
// their end (alpha, alpha-test reference, a move along an ease-out path, uniform scale and
// rotation). The owner starts them with one call and steps them once a frame. Every change
// goes through the virtual property operations, so the tweens count down on a layer without
// a sprite too.
class cCharLayer : public cObj2D {
public:
    static constexpr std::int32_t kSlideFrames = 15;
    static constexpr float kSlideDistance = 50.0f;

    cCharLayer() { ResetTweens(); }

    // Every tween idle with zero values, the path empty, busy false.
    void ResetTweens();
    // Each start: a tween still running first snaps to its old target; then the property is
    // set to `from` and moves to `to` in `frames` equal steps (none when frames <= 0).
    void StartFade(int from, int to, int frames); // alpha 0-255
    void StartAlphaRefFade(int from, int to, int frames);
    void StartScale(float from, float to, int frames); // x and y together
    void StartRotation(float from, float to, int frames); // degrees
    // Moves to (x, y) over `frames` frames, quick at first and slowing into the target; a
    // move still running first snaps to its target.
    void MoveTo(float x, float y, int frames);
    // Jumps to (x, y) and glides back to the present position over 15 frames.
    void SlideInFrom(float x, float y);
    // The way windows and menus come and go: placed `distance` pixels left of its home
    // (x, y), shown, and moved home over `frames` frames while fading in from 0 to 255. A
    // negative distance comes in from the right.
    void SlideInTo(float x, float y, int frames = kSlideFrames, float distance = kSlideDistance);
    // Placed at its home (x, y) and moved `distance` pixels to the left over `frames` frames
    // while fading out from 255 to 0; shown or hidden as it was.
    void SlideOutFrom(float x, float y, int frames = kSlideFrames, float distance = kSlideDistance);
    // The present position as the home the slides start from or end at: x, y, z and 1.
    void StoreHome(float home[4]) const;
    // One frame of every tween; true when any of them ran.
    bool StepTweens();
    // One frame as its owner steps it: the tweens, with their result kept in busy, then the
    // animation script.
    void StepFrame();

    float pathStart[3] = {}; // position when the move started (z has no effect)
    float pathControl[3] = {}; // control point of the curve, equal to the target
    float pathTarget[3] = {};
    std::int32_t pathTotal = 0; // points in the path
    std::int32_t pathLeft = 0; // steps remaining
    LayerTween fadeTween; // alpha 0-255
    LayerTween rotationTween; // degrees
    LayerTween scaleTween;
    LayerTween alphaRefTween;
    bool busy = false; // owners keep StepTweens' result here

private:
    using Setter = void (cCharLayer::*)(float);

    void StartTween(LayerTween& tween, float from, float to, int frames, Setter set);
    bool StepTween(LayerTween& tween, Setter add, Setter set);
    bool StepPath();
    void SetScale(float v);
    void AddScale(float v);

    cQuadraticPath pathPoints_;
};
