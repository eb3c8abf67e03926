/*
 * Routes time and sleep through one replaceable pair of functions, each falling back to the system
 * separately when empty.
 */
#include "platform/os/clock.h"

#include <cerrno>
#include <ctime>
#include <utility>

namespace plat {
namespace {

uint32_t SystemMilliseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms
        = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so 4294967301 ms reads as 5.
    return static_cast<uint32_t>(ms);
}

void SystemSleep(uint32_t ms)
{
    // 2500 ms becomes 2 s and 500000000 ns, as tv_nsec must stay below one second.
    timespec left { static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L };
    // An interrupted nanosleep stores the remaining time in left, so the retry sleeps only the
    // rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) { }
}

ClockSource& Source()
{
    static ClockSource source;
    return source;
}

} // namespace

uint32_t TimeGetTime()
{
    const ClockSource& source = Source();
    const uint32_t ms = source.now ? source.now() : SystemMilliseconds();
    // 0 is the one reading the clock never gives; the next millisecond stands in for it.
    return ms == 0 ? 1u : ms;
}

void Sleep(uint32_t ms)
{
    const ClockSource& source = Source();
    if (source.sleep)
        source.sleep(ms);
    else
        SystemSleep(ms);
}

void SetClockSource(ClockSource source)
{
    Source() = std::move(source);
}

void ResetClockSource()
{
    Source() = ClockSource {};
}

} // namespace plat
