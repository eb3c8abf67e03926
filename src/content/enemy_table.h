#pragma once

#include <cstdint>

inline constexpr int kEnemyRowCount = 112;
inline constexpr int kEnemyNameBytes = 128;

// One monster of the enemy table: its name (CP932), the row of its character model, its AI
// preset and its numbers.
struct EnemyEntry {
    char name[kEnemyNameBytes];
    std::int32_t model;
    std::int32_t aiKind; // 1 to 4 for ordinary monsters, 10 to 14 for bosses
    std::int32_t hp; // also the maximum
    std::int32_t attack;
    std::int32_t defence;
    std::int32_t exp; // granted at death
    std::int32_t gold; // of the coin dropped at death
};
static_assert(sizeof(EnemyEntry) == 156);

// Rows 0 to 99 are ten tiers of ten; 100 to 111 the bosses.
extern const EnemyEntry kEnemyTable[kEnemyRowCount];

inline constexpr bool IsEnemyRow(int row)
{
    return row >= 0 && row < kEnemyRowCount;
}
