/*
 * Checks how a tween turns a start, an end and a step count into a point list, and how frame
 * updates then play that list. SetPath fills the list and restarts the run but leaves the delay as
 * the run before left it. FrameUpdate first uses up the delay, then takes one point per call, and
 * the last step shows the end itself. The tests read the public fields after each update, so their
 * timings count from update 1.
 */
#include "core/tween.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// gtest finds this by argument-dependent lookup, so it has to stay outside the anonymous namespace
// to print points in failure messages.
void PrintTo(const TweenVec4& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

namespace {

constexpr TweenVec4 kOrigin { 0.0f, 0.0f, 0.0f, 1.0f };

// `current` after each of `updates` frame updates.
std::vector<TweenVec4> Update(cTween& tween, int updates)
{
    std::vector<TweenVec4> seen;
    for (int i = 0; i < updates; ++i) {
        tween.FrameUpdate();
        seen.push_back(tween.current);
    }
    return seen;
}

// The done counter after each of `updates` frame updates.
std::vector<int> DoneCounters(cTween& tween, int updates)
{
    std::vector<int> seen;
    for (int i = 0; i < updates; ++i) {
        tween.FrameUpdate();
        seen.push_back(tween.doneCounter);
    }
    return seen;
}

TEST(Tween, LinearPathStepsOnePointPerUpdateAndEndsOnTheEnd)
{
    cTween tween;
    tween.SetPath(kOrigin, { 10.0f, 0.0f, 0.0f, 5.0f }, 5, cTween::kLinear);
    ASSERT_EQ(tween.points.size(), 5u);
    // The start is not in the list: k = 0 already gives x = 2. Each point keeps the start's w of
    // 1, so the w of 5 expected below can only come from the end.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(tween.points[k], (TweenVec4 { 2.0f * (k + 1), 0.0f, 0.0f, 1.0f })) << k;

    // A fresh tween has delay 0, so the first point shows at the second update.
    const std::vector<TweenVec4> expected = {
        kOrigin,
        { 2.0f, 0.0f, 0.0f, 1.0f },
        { 4.0f, 0.0f, 0.0f, 1.0f },
        { 6.0f, 0.0f, 0.0f, 1.0f },
        { 8.0f, 0.0f, 0.0f, 1.0f },
        { 10.0f, 0.0f, 0.0f, 5.0f },
        { 10.0f, 0.0f, 0.0f, 5.0f },
        { 10.0f, 0.0f, 0.0f, 5.0f },
    };
    EXPECT_EQ(Update(tween, 8), expected);
}

TEST(Tween, LinearPointsAreRepeatedFloatAdditionsOfOneStep)
{
    cTween tween;
    tween.SetPath({ 0.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, 10, cTween::kLinear);
    ASSERT_EQ(tween.points.size(), 10u);
    // Seven additions of 0.1f round up where 7 * 0.1f does not; ten overshoot 1.
    EXPECT_EQ(tween.points[6].x, 0x1.666668p-1f);
    EXPECT_EQ(tween.points[9].x, 0x1.000002p+0f);
    // The last update still lands exactly on the end.
    Update(tween, 11);
    EXPECT_EQ(tween.current.x, 1.0f);
}

TEST(Tween, CurvePassesThroughTheQuadraticPoints)
{
    cTween tween;
    tween.SetPath(kOrigin, { 10.0f, 0.0f, 0.0f, 5.0f }, 3, 0);
    // The middle point lies at t = 1/2, where 1 - (1 - t)^2 = 0.75, so x = 0.75 * 10 and w = 1 +
    // 0.75 * 4. Unlike the linear path, the curve includes the start and moves w.
    const std::vector<TweenVec4> expected = {
        { 0.0f, 0.0f, 0.0f, 1.0f },
        { 7.5f, 0.0f, 0.0f, 4.0f },
        { 10.0f, 0.0f, 0.0f, 5.0f },
    };
    EXPECT_EQ(tween.points, expected);
}

TEST(Tween, SinglePointCurveIsTheStartAndReachesTheEndInTheSameUpdate)
{
    cTween tween;
    const TweenVec4 start { 3.0f, 4.0f, 5.0f, 6.0f };
    const TweenVec4 end { 7.0f, 8.0f, 9.0f, 10.0f };
    tween.SetPath(start, end, 1, 2);
    ASSERT_EQ(tween.points, std::vector<TweenVec4> { start });
    // Update 1 is the wait; update 2 takes the only point, which is also the last step, so the end
    // shows at once.
    EXPECT_EQ(Update(tween, 2), (std::vector<TweenVec4> { start, end }));
    EXPECT_EQ(tween.doneCounter, 2);
}

TEST(Tween, ZeroStepsNeverStepsNorFinishes)
{
    for (const int mode : { cTween::kLinear, 0 }) {
        cTween tween;
        const TweenVec4 start { 1.0f, 2.0f, 3.0f, 4.0f };
        tween.SetPath(start, { 9.0f, 9.0f, 9.0f, 9.0f }, 0, mode);
        EXPECT_TRUE(tween.points.empty()) << mode;
        Update(tween, 20);
        EXPECT_EQ(tween.current, start) << mode;
        // Still 1, as SetPath left it: without a last step the counter never gets to 2.
        EXPECT_EQ(tween.doneCounter, 1) << mode;
    }
}

TEST(Tween, DelayPostponesTheFirstPoint)
{
    // delay d shows the first point at update d + 2; -1 (left by an earlier run) at update 1.
    const struct {
        int delay;
        int firstUpdate;
    } cases[] = { { 0, 2 }, { 3, 5 }, { -1, 1 }, { 10, 12 } };
    for (const auto& c : cases) {
        cTween tween;
        tween.SetPath(kOrigin, { 4.0f, 0.0f, 0.0f, 1.0f }, 4, cTween::kLinear);
        tween.delay = c.delay;
        const std::vector<TweenVec4> seen = Update(tween, c.firstUpdate);
        // With delay 3 this checks updates 1 to 4; with delay -1 there is no earlier update to
        // check.
        for (int i = 0; i + 1 < c.firstUpdate; ++i)
            EXPECT_EQ(seen[i], kOrigin) << "delay " << c.delay << ", update " << i + 1;
        EXPECT_EQ(seen.back().x, 1.0f) << "delay " << c.delay;
    }
}

TEST(Tween, ReusedTweenStartsOneFrameEarlierThanAFreshOne)
{
    cTween tween;
    tween.SetPath(kOrigin, { 1.0f, 0.0f, 0.0f, 1.0f }, 1, cTween::kLinear);
    Update(tween, 3);
    ASSERT_EQ(tween.delay, -1);
    tween.SetPath(kOrigin, { 2.0f, 0.0f, 0.0f, 1.0f }, 2, cTween::kLinear);
    EXPECT_EQ(tween.delay, -1);
    // With the wait already used up, update 1 shows the first of two points, x = 1.
    EXPECT_EQ(Update(tween, 1).back().x, 1.0f);
}

TEST(Tween, DoneCounterReadsTwoInExactlyTheUpdateThatReachesTheEnd)
{
    // The 2 is due at update steps + delay + 1: 3 + 0 + 1 = 4, 1 + 0 + 1 = 2 and 2 + 2 + 1 = 5.
    const struct {
        int steps;
        int delay;
        std::vector<int> counters;
    } cases[] = {
        { 3, 0, { 1, 1, 1, 2, 0, 0, 0 } },
        { 1, 0, { 1, 2, 0, 0 } },
        { 2, 2, { 1, 1, 1, 1, 2, 0, 0 } },
    };
    for (const auto& c : cases) {
        cTween tween;
        tween.SetPath(kOrigin, { 1.0f, 1.0f, 1.0f, 1.0f }, c.steps, cTween::kLinear);
        tween.delay = c.delay;
        EXPECT_EQ(DoneCounters(tween, static_cast<int>(c.counters.size())), c.counters) << c.steps;
    }
}

TEST(Tween, NewPathRestartsARunningTweenAndReusesThePointList)
{
    cTween tween;
    tween.SetPath(kOrigin, { 10.0f, 0.0f, 0.0f, 1.0f }, 5, cTween::kLinear);
    Update(tween, 3);
    const TweenVec4 start { 5.0f, 5.0f, 5.0f, 5.0f };
    tween.SetPath(start, { 6.0f, 5.0f, 5.0f, 5.0f }, 2, 0);
    EXPECT_EQ(tween.points.size(), 2u);
    EXPECT_EQ(tween.current, start);
    EXPECT_EQ(tween.remaining, 2);
    EXPECT_EQ(tween.doneCounter, 1);
    // The three updates above used up the delay, so two more cover both points of the new curve.
    EXPECT_EQ(Update(tween, 2).back(), (TweenVec4 { 6.0f, 5.0f, 5.0f, 5.0f }));
}

} // namespace
