#pragma once

#include <cstdint>
#include <functional>

namespace gpu {

// Keeps presented frames 1/60 s apart. Where the swap returns at once (no vsync: software GL,
// off-screen and virtual displays) the pacer waits before it, for the frame's slot on a 60 Hz
// grid, so that frames are shown at even intervals however long each took to prepare; a
// frame that misses its slot is shown at once and the grid starts again from it. Once a swap
// has been seen to wait itself (vsync, or a driver that finishes the frame in it), the pacer
// only makes sure that each frame ends at least one period after the previous one ended.
// Times are monotonic nanoseconds.
class FramePacer {
public:
    using Now = std::function<uint64_t()>;
    using SleepUntil = std::function<void(uint64_t)>;

    static constexpr uint64_t kPeriodNs = 16666667;
    // A swap that takes this long waits for something itself.
    static constexpr uint64_t kWaitingSwapNs = 2000000;
    // A frame shown this late after its slot starts the grid again.
    static constexpr uint64_t kLateNs = 1000000;

    FramePacer();
    FramePacer(Now now, SleepUntil sleep);

    // Call right before each swap: returns when the frame may be shown.
    void BeforeSwap();
    // Call right after each swap; returns when the next frame may begin.
    void AfterSwap();

private:
    Now now_;
    SleepUntil sleep_;
    uint64_t due_ = 0; // the next frame's slot
    uint64_t swapStart_ = 0;
    bool started_ = false;
    bool swapsWait_ = false;
};

} // namespace gpu
