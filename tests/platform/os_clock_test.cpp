/*
 * Tests the clock and sleep calls, first through fake functions installed in one shared clock
 * source that is reset after each test, then against the real system, and checks the ranges of the
 * local time's fields.
 */
#include "platform/os/clock.h"
#include "platform/os/local_time.h"

#include <gtest/gtest.h>

namespace {

class ClockSourceTest : public testing::Test {
protected:
    // The fakes capture locals of the finished test, so they must not stay installed.
    void TearDown() override { plat::ResetClockSource(); }
};

TEST_F(ClockSourceTest, FakeClockReadingsPassThroughExceptZero)
{
    // The readings run across the 32-bit wrap; a reading of 0 comes back as 1, so 1 is expected
    // twice.
    const uint32_t readings[] = { 0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u, 2u };
    const uint32_t expected[] = { 0xFFFFFFFEu, 0xFFFFFFFFu, 1u, 1u, 2u };
    size_t next = 0;
    plat::SetClockSource({ [&] { return readings[next++]; }, nullptr });
    for (uint32_t value : expected)
        EXPECT_EQ(plat::TimeGetTime(), value);
}

TEST_F(ClockSourceTest, FakeSleepReceivesTheRequest)
{
    uint32_t slept = 0;
    plat::SetClockSource({ nullptr, [&](uint32_t ms) { slept += ms; } });
    plat::Sleep(3);
    plat::Sleep(1);
    EXPECT_EQ(slept, 4u);
}

TEST_F(ClockSourceTest, SystemClockAdvancesAcrossASleep)
{
    const uint32_t before = plat::TimeGetTime();
    plat::Sleep(2);
    const uint32_t after = plat::TimeGetTime();
    EXPECT_NE(before, 0u);
    EXPECT_NE(after, 0u);
    // Unsigned subtraction stays right across a wrap: from 0xFFFFFFFF to 1 is 2.
    EXPECT_GE(static_cast<uint32_t>(after - before), 2u);
}

TEST(LocalTime, FieldsAreInTheirCalendarRanges)
{
    const plat::LocalTime t = plat::GetLocalTime();
    EXPECT_GE(t.year, 2000);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    EXPECT_LE(t.dayOfWeek, 6);
    EXPECT_LE(t.milliseconds, 999);
}

} // namespace
