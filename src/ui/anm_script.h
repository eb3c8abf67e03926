#pragma once

#include <cstdint>

// One command of a 2D animation script: at frame `frame` of the script it sets a property
// at once or starts a per-frame tween of `value` (the total change) over `count` frames.
// A script is an array of commands in non-decreasing frame order, ended by a loop or a stop.
struct AnmCommand {
    std::int32_t op;
    std::int32_t frame;
    std::int32_t count;
    float value;
};
static_assert(sizeof(AnmCommand) == 16);

// The operations of a command. Numbers without a name have no effect.
enum AnmOp : std::int32_t {
    kAnmNop = 0,
    kAnmLoop = 1, // back to the script's start; the frame-0 commands run again at once
    kAnmStop = 2,
    kAnmReservedStop = 3, // Reserved0(value), then stop
    kAnmSetX = 4,
    kAnmSetY = 5,
    kAnmSetScaleX = 6,
    kAnmSetScaleY = 7,
    kAnmSetRotation = 10,
    kAnmSetVisible = 11,
    kAnmSetReserved9 = 12,
    kAnmSetReserved10 = 13,
    kAnmSetReserved11 = 14,
    kAnmSetReserved12 = 15,
    kAnmSetAlpha = 16,
    kAnmSetAlphaRef = 17,
    kAnmTweenX = 18,
    kAnmTweenY = 19,
    kAnmTweenScaleX = 20,
    kAnmTweenScaleY = 21,
    kAnmTweenRotation = 24,
    kAnmAccelX = 25,
    kAnmAccelY = 26,
    kAnmAccelRotation = 27,
    kAnmTweenReserved21 = 28,
    kAnmTweenReserved22 = 29,
    kAnmTweenReserved23 = 30,
    kAnmTweenAlpha = 31,
    kAnmTweenAlphaRef = 32,
    kAnmReserved25 = 33,
    kAnmPath = 34, // ease-out path from the current position to the path target
    kAnmPathTargetX = 35,
    kAnmPathTargetY = 36,
};
