/*
 * Spaces out buffer swaps by sleeping before or after them, with the clock and the sleep passed in
 * as functions. BeforeSwap and AfterSwap work as a pair, since the second measures the swap from
 * the time stored by the first.
 */
#include "platform/gpu/frame_pacer.h"

#include <cerrno>
#include <ctime>

namespace gpu {

namespace {

uint64_t MonotonicNow()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void SleepUntilMonotonic(uint64_t due)
{
    timespec ts { static_cast<time_t>(due / 1000000000u), static_cast<long>(due % 1000000000u) };
    // The deadline is absolute, so starting again after a signal does not lengthen the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) { }
}

} // namespace

FramePacer::FramePacer()
    : FramePacer(MonotonicNow, SleepUntilMonotonic)
{
}

FramePacer::FramePacer(Now now, SleepUntil sleep)
    : now_(std::move(now))
    , sleep_(std::move(sleep))
{
}

void FramePacer::BeforeSwap()
{
    uint64_t now = now_();
    if (started_ && !swapsWait_ && now < due_) {
        sleep_(due_);
        now = now_();
    }
    swapStart_ = now;
}

void FramePacer::AfterSwap()
{
    uint64_t now = now_();
    // Once set, this stays set: a single swap of 2 ms or more moves the waiting to this side for
    // good.
    swapsWait_ = swapsWait_ || now - swapStart_ >= kWaitingSwapNs;
    if (swapsWait_) {
        if (started_ && now < due_) {
            sleep_(due_);
            now = now_();
        }
        due_ = now + kPeriodNs;
    } else {
        // On the grid while frames are shown in their slots; a late frame starts it again.
        due_ = started_ && now <= due_ + kLateNs ? due_ + kPeriodNs : now + kPeriodNs;
    }
    started_ = true;
}

} // namespace gpu
