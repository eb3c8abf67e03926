#pragma once

namespace plat {

// The local calendar time, in the fields the game writes into its files.
struct LocalTime {
    int year; // four digits
    int month; // 1 to 12
    int dayOfWeek; // 0 = Sunday
    int day; // 1 to 31
    int hour;
    int minute;
    int second;
    int milliseconds;
};

LocalTime GetLocalTime();

} // namespace plat
