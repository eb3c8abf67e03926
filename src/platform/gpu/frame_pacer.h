#pragma once

#include <cstdint>
#include <functional>

namespace gpu {

// Keeps presented frames at least 1/60 s apart. With vsync at 60 Hz the swap already waits
// and the pacer hardly sleeps; without it (software GL, virtual displays) the pacer does
// the waiting. Each frame's earliest end is one period after the previous frame ended.
// Times are monotonic nanoseconds.
class FramePacer {
public:
    using Now = std::function<uint64_t()>;
    using SleepUntil = std::function<void(uint64_t)>;

    static constexpr uint64_t kPeriodNs = 16666667;

    FramePacer();
    FramePacer(Now now, SleepUntil sleep);

    // Call right after each swap; returns when the next frame may begin.
    void AfterSwap();

private:
    Now now_;
    SleepUntil sleep_;
    uint64_t due_ = 0;
    bool started_ = false;
};

} // namespace gpu
