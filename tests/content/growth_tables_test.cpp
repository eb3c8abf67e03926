/*
 * Guards the experience and level statistics tables against mistyped numbers. Anchor rows are
 * compared exactly. The rows between them are held by two further checks: a value must not fall
 * below the one before it, and for most columns its growth ratio must lie in a band given for that
 * stretch of levels. ExpectGrowthWithin does the ratio check on whatever a lambda returns for a
 * level index.
 */
#include "content/growth_tables.h"

#include <gtest/gtest.h>

namespace {

struct ExpAnchor {
    int levelIndex;
    std::int32_t exp;
};

// The anchors sit closely around the indices where the growth changes, 31 to 32 and 41 to 42:
// 26971 / 25686 is about 1.05, 44769 / 41841 about 1.07.
constexpr ExpAnchor kExpAnchors[] = {
    { 0, 10 },
    { 1, 23 },
    { 2, 39 },
    { 3, 60 },
    { 4, 87 },
    { 5, 121 },
    { 9, 359 },
    { 10, 457 },
    { 19, 2880 },
    { 20, 3457 },
    { 29, 17838 },
    { 30, 21405 },
    { 31, 25686 },
    { 32, 26971 },
    { 40, 39848 },
    { 41, 41841 },
    { 42, 44769 },
    { 50, 76923 },
    { 60, 151319 },
    { 70, 297668 },
    { 80, 585558 },
    { 90, 1151882 },
    { 97, 1849671 },
    { 98, 1979148 },
    { 99, 2117689 },
};

struct LevelAnchor {
    int levelIndex;
    LevelStatsRow row;
};

// Rows 21 and 22 enclose the change in attack growth, 30 and 31 that in maximum HP, and 82 is the
// first row with the final defence.
constexpr LevelAnchor kLevelAnchors[] = {
    { 0, { 45, 10, 20, 5 } },
    { 1, { 51, 11, 23, 5 } },
    { 2, { 59, 12, 26, 6 } },
    { 5, { 90, 16, 40, 10 } },
    { 10, { 182, 25, 80, 20 } },
    { 20, { 736, 67, 327, 81 } },
    { 21, { 846, 74, 376, 94 } },
    { 22, { 974, 81, 387, 108 } },
    { 30, { 2979, 174, 491, 331 } },
    { 31, { 3068, 179, 505, 340 } },
    { 50, { 5381, 315, 887, 597 } },
    { 82, { 13857, 811, 2284, 1539 } },
    { 83, { 14273, 835, 2352, 1539 } },
    { 98, { 22237, 1302, 3665, 1539 } },
    { 99, { 22904, 1341, 3775, 1539 } },
};

// A growth ratio band over the levels first..last (each compared with the one before).
struct RatioBand {
    // Must be at least 1, since the value before it is read too, and at least 2 for differences,
    // which reach back one more index.
    int first;
    int last;
    double low;
    double high;
};

double Ratio(std::int32_t later, std::int32_t earlier)
{
    // The casts come before the division; as integers 23 / 10 would give 2 and not 2.3.
    return static_cast<double>(later) / static_cast<double>(earlier);
}

// value(i) / value(i - 1) lies within the band for every i of it.
template <class Value> void ExpectGrowthWithin(const char* what, const RatioBand& band, Value value)
{
    for (int i = band.first; i <= band.last; ++i) {
        double growth = Ratio(value(i), value(i - 1));
        EXPECT_GE(growth, band.low) << what << ", level index " << i;
        EXPECT_LE(growth, band.high) << what << ", level index " << i;
    }
}

TEST(ExpThresholds, HoldEveryAnchorExactly)
{
    for (const ExpAnchor& a : kExpAnchors)
        EXPECT_EQ(kExpThresholds[a.levelIndex], a.exp) << "level index " << a.levelIndex;
}

TEST(ExpThresholds, RiseStrictly)
{
    for (int i = 1; i < kLevelIndexCount; ++i)
        EXPECT_LT(kExpThresholds[i - 1], kExpThresholds[i]) << "level index " << i;
}

// Up to index 31 the step between neighbours grows by about a fifth to a quarter; a
// mistyped value between the anchors breaks the chain of ratios.
TEST(ExpThresholds, StepsGrowByAFifthToAQuarterUpToIndex31)
{
    // step(1) is 23 - 10 = 13 and step(2) is 39 - 23 = 16, a ratio of about 1.23.
    auto step = [](int i) { return kExpThresholds[i] - kExpThresholds[i - 1]; };
    ExpectGrowthWithin("EXP step", { 2, 31, 1.15, 1.32 }, step);
}

TEST(ExpThresholds, GrowByFivePercentThenSevenPercent)
{
    auto threshold = [](int i) { return kExpThresholds[i]; };
    ExpectGrowthWithin("EXP", { 32, 41, 1.045, 1.055 }, threshold);
    ExpectGrowthWithin("EXP", { 42, 99, 1.065, 1.075 }, threshold);
}

TEST(LevelStats, HoldEveryAnchorRowExactly)
{
    for (const LevelAnchor& a : kLevelAnchors) {
        const LevelStatsRow& row = kLevelStats[a.levelIndex];
        EXPECT_EQ(row.maxHp, a.row.maxHp) << "row " << a.levelIndex;
        EXPECT_EQ(row.maxSp, a.row.maxSp) << "row " << a.levelIndex;
        EXPECT_EQ(row.attack, a.row.attack) << "row " << a.levelIndex;
        EXPECT_EQ(row.defence, a.row.defence) << "row " << a.levelIndex;
    }
}

TEST(LevelStats, NoStatisticFallsFromOneLevelToTheNext)
{
    for (int i = 1; i < kLevelIndexCount; ++i) {
        const LevelStatsRow& a = kLevelStats[i - 1];
        const LevelStatsRow& b = kLevelStats[i];
        EXPECT_LT(a.maxHp, b.maxHp) << "row " << i;
        EXPECT_LT(a.maxSp, b.maxSp) << "row " << i;
        EXPECT_LT(a.attack, b.attack) << "row " << i;
        // Defence may stand still: rows 0 and 1 both have 5, and it stays at 1539 from row 82.
        EXPECT_LE(a.defence, b.defence) << "row " << i;
    }
}

TEST(LevelStats, HpAndAttackGrowByFifteenPercentThenThree)
{
    auto hp = [](int i) { return kLevelStats[i].maxHp; };
    auto attack = [](int i) { return kLevelStats[i].attack; };
    // The bands leave room for rounding to whole numbers, which weighs most on small values: 51 /
    // 45 is about 1.133 and 59 / 51 about 1.157.
    ExpectGrowthWithin("maximum HP", { 1, 30, 1.13, 1.17 }, hp);
    ExpectGrowthWithin("maximum HP", { 31, 99, 1.025, 1.035 }, hp);
    ExpectGrowthWithin("attack", { 1, 21, 1.12, 1.18 }, attack);
    ExpectGrowthWithin("attack", { 22, 99, 1.025, 1.035 }, attack);
}

TEST(LevelStats, DefenceStopsAt1539FromRow82)
{
    // Row 81 must still be lower, or the stop would begin earlier than row 82.
    EXPECT_LT(kLevelStats[81].defence, 1539);
    for (int i = 82; i < kLevelIndexCount; ++i)
        EXPECT_EQ(kLevelStats[i].defence, 1539) << "row " << i;
}

TEST(LevelIndex, CoversExactlyTheTableRows)
{
    EXPECT_FALSE(IsLevelIndex(-1));
    EXPECT_TRUE(IsLevelIndex(0));
    EXPECT_TRUE(IsLevelIndex(99));
    EXPECT_FALSE(IsLevelIndex(100));
}

} // namespace
