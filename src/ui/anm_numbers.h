#pragma once

#include "platform/os/int_cast.h"

#include <cstdint>
#include <limits>

// Small arithmetic of the 2D animation code, safe at the ends of the integer range.

// One frame off a frame counter; idle counters keep falling, but never wrap.
inline void CountDownFrames(std::int32_t& frames)
{
    if (frames > std::numeric_limits<std::int32_t>::min())
        --frames;
}

inline void CountUpFrames(std::int32_t& frames)
{
    if (frames < std::numeric_limits<std::int32_t>::max())
        ++frames;
}

using plat::TruncateToInt;

// The per-frame step of a tween: the total change spread over `frames` (0 when there are
// no frames, which never run).
inline float TweenStep(double total, std::int32_t frames)
{
    return frames > 0 ? static_cast<float>(total / frames) : 0.0f;
}
