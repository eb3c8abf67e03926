/*
 * Checks how the frame limiter waits out a period of 1 ms and what it does with time beyond it.
 * CarryOvershoot is tested alone with given elapsed times, while LimitFrame runs against a
 * replaced clock source, so no test depends on real time. An overshoot is either carried, by
 * setting the mark back and keeping the fraction, or dropped. The clock source is shared by the
 * process, so each test that replaces it also restores it.
 */
#include "app/frame_loop.h"
#include "platform/os/clock.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A clock kept in microseconds and read in whole milliseconds; Sleep advances it.
class FakeClock {
public:
    explicit FakeClock(uint64_t startMicroseconds)
        : micros_(startMicroseconds)
    {
        // Both callbacks hold this object's address, so the destructor has to take them out of the
        // clock source before the object is gone.
        plat::SetClockSource({ [this] { return static_cast<uint32_t>(micros_ / 1000u); },
            [this](uint32_t ms) {
                sleeps_.push_back(ms);
                micros_ += ms * 1000u;
            } });
    }
    ~FakeClock() { plat::ResetClockSource(); }

    void advance(uint64_t micros) { micros_ += micros; }
    uint32_t milliseconds() const { return static_cast<uint32_t>(micros_ / 1000u); }
    const std::vector<uint32_t>& sleeps() const { return sleeps_; }

private:
    uint64_t micros_;
    std::vector<uint32_t> sleeps_;
};

FrameClock ClockAt(uint32_t ms)
{
    return FrameClock { 1.0f, ms, ms, 0.0f };
}

TEST(FrameLimiter, OvershootBelowTwoPeriodsIsCarriedThenDropped)
{
    struct Step {
        float elapsed;
        bool dropped;
        uint32_t markBack; // how far the mark moves behind now
        float carry;
    };
    // 1.7 ms keeps 0.7; then 1.5 + 0.7 makes 1.2: one whole millisecond moves the mark
    // back and 0.2 stays; 16.4 ms drops everything.
    const Step steps[] = {
        { 1.7f, false, 0, 0.7f }, { 1.5f, false, 1, 0.2f }, { 16.4f, true, 15, 0.0f },
        { 1.0f, false, 0, 0.0f }, { 2.0f, false, 1, 0.0f }, // an overshoot of one period is carried
        { 3.0f, true, 2, 0.0f }, // two whole periods reach 1.2 periods
    };
    // The clock is shared by all steps so that carry passes from one to the next. Now and mark are
    // made equal again each time, so markBack measures one step alone.
    FrameClock clock = ClockAt(5000);
    for (const Step& step : steps) {
        clock.now = 5000;
        clock.mark = 5000;
        EXPECT_EQ(CarryOvershoot(clock, step.elapsed), step.dropped) << step.elapsed;
        EXPECT_EQ(static_cast<uint32_t>(clock.now - clock.mark), step.markBack) << step.elapsed;
        EXPECT_NEAR(clock.carry, step.carry, 1e-5f) << step.elapsed;
    }
}

TEST(FrameLimiter, ShortFrameSleepsInMillisecondStepsUntilAPeriodHasPassed)
{
    FakeClock fake(1000000); // 1000.000 ms
    FrameClock clock = ClockAt(fake.milliseconds());
    fake.advance(300); // a 0.3 ms frame
    LimitFrame(clock);
    // The first reading is still 1000, so one sleep follows; it brings the time to 1001.3 ms, read
    // as 1001.
    EXPECT_EQ(fake.sleeps(), std::vector<uint32_t> { 1 });
    EXPECT_EQ(clock.now, 1001u);
    EXPECT_EQ(clock.mark, 1001u);
    EXPECT_FLOAT_EQ(clock.carry, 0.0f);
}

TEST(FrameLimiter, LongFrameDoesNotSleep)
{
    FakeClock fake(2000000);
    FrameClock clock = ClockAt(fake.milliseconds());
    // 2001.7 ms reads as 2001: exactly one period has passed, and the 0.7 never reaches the carry.
    fake.advance(1700);
    LimitFrame(clock);
    EXPECT_TRUE(fake.sleeps().empty());
    EXPECT_EQ(clock.mark, 2001u);
    EXPECT_NEAR(clock.carry, 0.0f, 1e-6f);
}

TEST(FrameLimiter, DroppedOvershootTakesAFreshMark)
{
    int readings = 0;
    // 117 is 17 ms after the mark, enough to be dropped; the new mark must then be 130, not 117.
    const uint32_t values[] = { 117, 130 };
    plat::SetClockSource({ [&] { return values[readings++]; }, [](uint32_t) {} });
    FrameClock clock = ClockAt(100);
    LimitFrame(clock);
    // The callbacks refer to this test's locals, so they are removed before the checks.
    plat::ResetClockSource();
    EXPECT_EQ(readings, 2) << "one reading for the wait, one fresh one after the drop";
    EXPECT_EQ(clock.mark, 130u);
    EXPECT_EQ(clock.now, 130u);
    EXPECT_EQ(clock.carry, 0.0f);
}

TEST(FrameLimiter, ClockWrappingPast32BitsNeitherStallsNorSkips)
{
    const uint64_t wrap = uint64_t { 1 } << 32;
    // Starts at 4294967294 ms, two before the wrap, so the six frames cross it.
    FakeClock fake((wrap - 2) * 1000);
    FrameClock clock = ClockAt(fake.milliseconds());
    for (int frame = 0; frame < 6; ++frame) {
        const uint32_t markBefore = clock.mark;
        const size_t sleepsBefore = fake.sleeps().size();
        fake.advance(300);
        LimitFrame(clock);
        EXPECT_LE(fake.sleeps().size() - sleepsBefore, 1u) << "frame " << frame;
        EXPECT_LE(static_cast<uint32_t>(clock.now - clock.mark), 1u) << "frame " << frame;
        // Unsigned subtraction stays right across the wrap: from 4294967295 to 0 is a step of 1.
        const uint32_t markStep = clock.mark - markBefore;
        EXPECT_GE(markStep, 1u) << "frame " << frame;
        EXPECT_LE(markStep, 2u) << "frame " << frame;
    }
    EXPECT_LT(clock.mark, 10u) << "the mark followed the clock past the wrap";
}

TEST(FrameLimiter, ElapsedTimesOfTwoToTheThirtyOneAndMoreStayPositive)
{
    FakeClock fake(0);
    FrameClock clock = ClockAt(0);
    clock.mark = 5;
    // The reading less the mark of 5 is exactly 2^31, the first value that would turn negative as
    // a signed 32-bit number.
    fake.advance((uint64_t { 0x80000000u } + 5) * 1000);
    LimitFrame(clock);
    EXPECT_TRUE(fake.sleeps().empty()) << "a huge elapsed time is not taken as negative";
    EXPECT_EQ(clock.mark, fake.milliseconds());
    EXPECT_EQ(clock.carry, 0.0f);
}

} // namespace
