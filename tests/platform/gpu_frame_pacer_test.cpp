#include "platform/gpu/frame_pacer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using gpu::FramePacer;

// A clock that only sleeping and the frames' own work move.
struct FakeTime {
    uint64_t now = 1000000000;
    std::vector<uint64_t> presents;
    FramePacer pacer { [this] { return now; }, [this](uint64_t until) { now = std::max(now, until); } };

    void Frame(uint64_t workNs)
    {
        now += workNs;
        pacer.AfterSwap();
        presents.push_back(now);
    }
};

TEST(FramePacer, FramesNeverComeFasterThanSixtyAHertz)
{
    struct Case {
        const char* what;
        uint64_t work;
    } cases[]
        = { { "no work (no vsync)", 0 }, { "short frames", 3000000 }, { "just under a period", 16000000 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTime t;
        for (int i = 0; i < 120; ++i)
            t.Frame(c.work);
        for (size_t i = 1; i < t.presents.size(); ++i)
            ASSERT_GE(t.presents[i] - t.presents[i - 1], FramePacer::kPeriodNs) << i;
        // And no slower than needed: 120 frames take two seconds.
        EXPECT_LE(t.presents.back() - t.presents.front(), 119 * FramePacer::kPeriodNs + 1000);
    }
}

TEST(FramePacer, LateFramesAreNotMadeUpForAndVsyncWaitsAreKept)
{
    FakeTime t;
    t.Frame(0);
    t.Frame(40000000); // a long frame
    uint64_t late = t.presents.back();
    t.Frame(0);
    // The next frame counts from the late one, not from the missed schedule.
    EXPECT_EQ(t.presents.back() - late, FramePacer::kPeriodNs);
    // A swap that already waited a whole period (vsync) is not delayed further.
    uint64_t before = t.now;
    t.Frame(FramePacer::kPeriodNs);
    EXPECT_EQ(t.now - before, FramePacer::kPeriodNs);
}

} // namespace
