/*
 * Drives a layer's alpha, scale, rotation and position from frame counters. The Start methods
 * share StartTween, which takes the property's setter as a member pointer, while moves go through
 * MoveTo and a curve of points. StepFrame advances whatever is running, records in busy whether
 * anything ran, and then steps the animation script, so a script command that writes the same
 * property in that frame has the last word.
 */
#include "ui/char_layer.h"

#include "ui/anm_numbers.h"

#include <initializer_list>

void cCharLayer::ResetTweens()
{
    for (float* point : { pathStart, pathControl, pathTarget })
        point[0] = point[1] = point[2] = 0.0f;
    pathPoints_.Clear();
    pathTotal = 0;
    pathLeft = 0;
    fadeTween = {};
    rotationTween = {};
    scaleTween = {};
    alphaRefTween = {};
    busy = false;
}

void cCharLayer::StartFade(int from, int to, int frames)
{
    StartTween(fadeTween, static_cast<float>(from), static_cast<float>(to), frames, &cCharLayer::SetAlpha);
}

void cCharLayer::StartAlphaRefFade(int from, int to, int frames)
{
    StartTween(
        alphaRefTween, static_cast<float>(from), static_cast<float>(to), frames, &cCharLayer::SetAlphaRef);
}

void cCharLayer::StartScale(float from, float to, int frames)
{
    StartTween(scaleTween, from, to, frames, &cCharLayer::SetScale);
}

void cCharLayer::StartRotation(float from, float to, int frames)
{
    StartTween(rotationTween, from, to, frames, &cCharLayer::SetRotation);
}

// Alpha from 0 to 255 over 15 frames gives a delta of 17. With 0 frames the property stays at
// `from`, because StepTween neither adds nor snaps when the counter is not above 0.
void cCharLayer::StartTween(LayerTween& tween, float from, float to, int frames, Setter set)
{
    if (tween.frames > 0)
        (this->*set)(tween.target);
    tween.target = to;
    (this->*set)(from);
    tween.frames = frames;
    tween.delta = TweenStep(static_cast<double>(to) - from, frames);
}

void cCharLayer::MoveTo(float x, float y, int frames)
{
    // The snap comes before the position is read, so the new path starts at the old target.
    if (pathLeft > 0) {
        SetX(pathTarget[0]);
        SetY(pathTarget[1]);
    }
    pathStart[0] = position[0];
    pathStart[1] = position[1];
    pathStart[2] = position[2];
    // With the control point on the target, the distance left shrinks with (1 - t) squared: at t =
    // 0.5 three quarters of the way is done. This gives the slowing end.
    pathControl[0] = pathTarget[0] = x;
    pathControl[1] = pathTarget[1] = y;
    pathControl[2] = pathTarget[2] = 0.0f;
    pathPoints_.Start({ pathStart[0], pathStart[1] }, { x, y }, { x, y }, frames);
    pathTotal = frames;
    pathLeft = frames;
}

void cCharLayer::SlideInFrom(float x, float y)
{
    // The home has to be read before the jump overwrites the position.
    const float homeX = position[0];
    const float homeY = position[1];
    SetX(x);
    SetY(y);
    MoveTo(homeX, homeY, kSlideFrames);
}

void cCharLayer::SlideInTo(float x, float y, int frames, float distance)
{
    // MoveTo takes the present position as the start of its path, so the layer is placed first.
    SetPosition(x - distance, y);
    MoveTo(x, y, frames);
    StartFade(0, 255, frames);
    Show();
}

void cCharLayer::SlideOutFrom(float x, float y, int frames, float distance)
{
    SetPosition(x, y);
    MoveTo(x - distance, y, frames);
    StartFade(255, 0, frames);
}

void cCharLayer::StoreHome(float home[4]) const
{
    home[0] = position[0];
    home[1] = position[1];
    home[2] = position[2];
    home[3] = 1.0f;
}

bool cCharLayer::StepTweens()
{
    bool ran = StepTween(fadeTween, &cCharLayer::AddAlpha, &cCharLayer::SetAlpha);
    // The results are joined with |= and not ||, which would skip the remaining tweens once one
    // had run.
    ran |= StepTween(alphaRefTween, &cCharLayer::AddAlphaRef, &cCharLayer::SetAlphaRef);
    ran |= StepPath();
    ran |= StepTween(scaleTween, &cCharLayer::AddScale, &cCharLayer::SetScale);
    ran |= StepTween(rotationTween, &cCharLayer::AddRotation, &cCharLayer::SetRotation);
    return ran;
}

void cCharLayer::StepFrame()
{
    busy = StepTweens();
    UpdateAnimation();
}

bool cCharLayer::StepTween(LayerTween& tween, Setter add, Setter set)
{
    // Taken before the countdown, so the last frame still counts as running and gets its final
    // step.
    const bool ran = tween.frames > 0;
    if (ran)
        (this->*add)(tween.delta);
    CountDownFrames(tween.frames);
    // Setting the target exactly removes the rounding error of the summed deltas.
    if (ran && tween.frames == 0)
        (this->*set)(tween.target);
    return ran;
}

// The path's points are taken in order, one a step; the first (the start) is not applied,
// and the last step lands exactly on the target.
bool cCharLayer::StepPath()
{
    const bool ran = pathLeft > 0;
    CountDownFrames(pathLeft);
    if (!ran)
        return false;
    const AnmPoint point = pathPoints_.Next();
    // With 15 steps the first leaves pathLeft at 14, and 15 - 14 - 1 = 0 skips the start point.
    // With a single step only the target below is applied.
    if (pathTotal - pathLeft - 1 > 0) {
        SetX(point.x);
        SetY(point.y);
    }
    if (pathLeft == 0) {
        SetX(pathTarget[0]);
        SetY(pathTarget[1]);
    }
    return true;
}

void cCharLayer::SetScale(float v)
{
    SetScaleX(v);
    SetScaleY(v);
}

void cCharLayer::AddScale(float v)
{
    AddScaleX(v);
    AddScaleY(v);
}
