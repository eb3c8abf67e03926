/*
 * Holds constant command arrays that animate a sprite's alpha, and a table that lists them with
 * their lengths. The pulses end in a loop and the blinks in a stop, so only the pulses run on.
 * Their commands stand in non-decreasing frame order, which a script has to keep.
 */
#include "ui/anm_scripts.h"

#include <iterator>

// Alpha goes 255, 127, 255. The loop runs the frame-0 set again, so rounding in the tween steps
// cannot build up from round to round.
const AnmCommand AnmPulse128[] = {
    { kAnmSetAlpha, 0, 0, 255.0f },
    { kAnmTweenAlpha, 0, 30, -128.0f },
    { kAnmTweenAlpha, 30, 30, 128.0f },
    { kAnmLoop, 60, 0, 0.0f },
};

const AnmCommand AnmPulse64[] = {
    { kAnmSetAlpha, 0, 0, 255.0f },
    { kAnmTweenAlpha, 0, 30, -64.0f },
    { kAnmTweenAlpha, 30, 30, 64.0f },
    { kAnmLoop, 60, 0, 0.0f },
};

const AnmCommand AnmSlowPulse[] = {
    { kAnmSetAlpha, 0, 0, 255.0f },
    { kAnmTweenAlpha, 0, 120, -128.0f },
    { kAnmTweenAlpha, 120, 120, 128.0f },
    { kAnmLoop, 240, 0, 0.0f },
};

// The sets to 128 carry a count of 5, which the set ignores.
const AnmCommand AnmBlink[] = {
    { kAnmSetAlpha, 0, 0, 255.0f },
    { kAnmSetAlpha, 5, 5, 128.0f },
    { kAnmSetAlpha, 10, 0, 255.0f },
    { kAnmSetAlpha, 15, 5, 128.0f },
    { kAnmSetAlpha, 20, 0, 255.0f },
    { kAnmStop, 21, 0, 0.0f },
};

// The fade takes 10 frames from frame 25, so the hide at 36 comes after its last step.
const AnmCommand AnmBlinkOut[] = {
    { kAnmSetAlpha, 0, 0, 255.0f },
    { kAnmSetAlpha, 5, 5, 128.0f },
    { kAnmSetAlpha, 10, 0, 255.0f },
    { kAnmSetAlpha, 15, 5, 128.0f },
    { kAnmSetAlpha, 20, 0, 255.0f },
    { kAnmTweenAlpha, 25, 10, -255.0f },
    { kAnmSetVisible, 36, 0, 0.0f },
    { kAnmStop, 36, 0, 0.0f },
};

// The lengths are taken here because std::size needs the complete array types, and the header
// declares the scripts without a bound.
const AnmScriptEntry kSharedAnmScripts[] = {
    { "AnmPulse128", AnmPulse128, static_cast<int>(std::size(AnmPulse128)) },
    { "AnmPulse64", AnmPulse64, static_cast<int>(std::size(AnmPulse64)) },
    { "AnmSlowPulse", AnmSlowPulse, static_cast<int>(std::size(AnmSlowPulse)) },
    { "AnmBlink", AnmBlink, static_cast<int>(std::size(AnmBlink)) },
    { "AnmBlinkOut", AnmBlinkOut, static_cast<int>(std::size(AnmBlinkOut)) },
};

const int kSharedAnmScriptCount = static_cast<int>(std::size(kSharedAnmScripts));
