#pragma once

#include <cstdint>

// Level indices run from 0 (level 1) to 99.
inline constexpr int kLevelIndexCount = 100;
// The highest level index the EXP can raise a player to.
inline constexpr int kTopLevelIndex = 98;

inline constexpr bool IsLevelIndex(int levelIndex)
{
    return levelIndex >= 0 && levelIndex < kLevelIndexCount;
}

// The cumulative EXP at which a player of level index L rises to L + 1.
extern const std::int32_t kExpThresholds[kLevelIndexCount];

// The statistics of one level.
struct LevelStatsRow {
    std::int32_t maxHp;
    std::int32_t maxSp;
    std::int32_t attack;
    std::int32_t defence;
};
static_assert(sizeof(LevelStatsRow) == 16);

// Indexed by level index.
extern const LevelStatsRow kLevelStats[kLevelIndexCount];
