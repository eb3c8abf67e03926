#include "platform/gpu/frame_pacer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using gpu::FramePacer;
constexpr uint64_t kPeriod = FramePacer::kPeriodNs;

// A clock that only sleeping, the frames' own work and the swaps move. Sleeps end late by
// the wake-up latency.
struct FakeTime {
    uint64_t now = 1000000000;
    uint64_t latency = 0;
    std::vector<uint64_t> presents;
    FramePacer pacer { [this] { return now; },
        [this](uint64_t until) { now = std::max(now, until + latency); } };

    // A frame that takes this long to prepare and whose swap takes this long; the moment the
    // swap returns is when it is shown.
    void Frame(uint64_t workNs, uint64_t swapNs = 0)
    {
        now += workNs;
        pacer.BeforeSwap();
        now += swapNs;
        presents.push_back(now);
        pacer.AfterSwap();
    }
};

TEST(FramePacer, FramesAreShownSixtyTimesASecondWhateverTheyTookToPrepare)
{
    struct Case {
        const char* what;
        uint64_t latency;
        std::vector<uint64_t> work;
    } cases[] = {
        { "no work", 0, { 0 } },
        { "short frames", 0, { 3000000 } },
        { "just under a period", 0, { 16000000 } },
        { "uneven frames", 0, { 2000000, 15000000, 9000000, 16500000 } },
        { "late wake-ups do not add up", 200000, { 3000000, 12000000 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTime t;
        t.latency = c.latency;
        for (int i = 0; i < 120; ++i)
            t.Frame(c.work[i % c.work.size()]);
        for (size_t i = 2; i < t.presents.size(); ++i) {
            ASSERT_GE(t.presents[i] - t.presents[i - 1], kPeriod - c.latency) << i;
            ASSERT_LE(t.presents[i] - t.presents[i - 1], kPeriod + c.latency) << i;
        }
        // 120 frames take two seconds.
        EXPECT_LE(t.presents.back() - t.presents[1], 118 * kPeriod + c.latency + 1000);
    }
}

TEST(FramePacer, LateFramesAreNotMadeUpFor)
{
    FakeTime t;
    t.Frame(0);
    t.Frame(0);
    t.Frame(40000000); // a long frame
    const uint64_t late = t.presents.back();
    t.Frame(0);
    // The next frame counts from the late one, not from the missed slots.
    EXPECT_EQ(t.presents.back() - late, kPeriod);
    // Half a millisecond past its slot is still on the grid.
    t.Frame(kPeriod + 500000);
    t.Frame(0);
    EXPECT_EQ(t.presents.back() - late, 3 * kPeriod);
}

TEST(FramePacer, SwapsThatWaitThemselvesAreNotDelayedFurther)
{
    FakeTime t;
    // A swap that waits a whole period (vsync) is the pacing: nothing is added before or after.
    t.Frame(0, kPeriod);
    const uint64_t before = t.now;
    t.Frame(0, kPeriod);
    t.Frame(3000000, kPeriod - 3000000);
    EXPECT_EQ(t.now - before, 2 * kPeriod);
    // A short frame after them still ends one period after the last one ended.
    t.Frame(1000000, 0);
    EXPECT_EQ(t.now - before, 3 * kPeriod);
}

} // namespace
