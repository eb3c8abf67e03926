/*
 * Reads the system clock once and splits that single reading, so the milliseconds belong to the
 * same instant as the seconds.
 */
#include "platform/os/local_time.h"

#include <ctime>

namespace plat {

LocalTime GetLocalTime()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0.
    return LocalTime {
        local.tm_year + 1900,
        local.tm_mon + 1,
        local.tm_wday,
        local.tm_mday,
        local.tm_hour,
        local.tm_min,
        local.tm_sec,
        static_cast<int>(now.tv_nsec / 1000000L),
    };
}

} // namespace plat
