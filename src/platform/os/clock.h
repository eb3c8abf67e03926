#pragma once

#include <cstdint>
#include <functional>

namespace plat {

// Milliseconds of a free-running clock as an unsigned 32-bit value. It wraps past 2^32
// (about every 49.7 days), so callers take differences as uint32. It never returns 0.
uint32_t TimeGetTime();

// Suspends the calling thread for at least ms milliseconds.
void Sleep(uint32_t ms);

// Where TimeGetTime and Sleep come from. Tests install a fake pair (for example a clock
// that Sleep advances); an empty function falls back to the system's own.
struct ClockSource {
    std::function<uint32_t()> now;
    std::function<void(uint32_t ms)> sleep;
};
void SetClockSource(ClockSource source);
void ResetClockSource();

} // namespace plat
