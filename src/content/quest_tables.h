#pragma once

#include <cstdint>

// The quests of the board: rows 0 to 39 are the quests the board shows (quest q on page
// q / 10, row q % 10); the field scene runs the script of row q for quest q.
inline constexpr int kQuestTableRows = 50;
inline constexpr int kQuestConditionBytes = 128;

// One quest: its title on the board and the compiled script that it runs.
struct QuestInfo {
    char title[260];
    char script[260];
};
static_assert(sizeof(QuestInfo) == 520);

extern const QuestInfo g_questTable[kQuestTableRows];
// The reward of quest q: 100 x (q + 1) gold.
extern const std::int32_t (&g_questRewardGold)[kQuestTableRows];
// The victory condition of each quest, shown in its detail.
extern const char (&g_questConditionText)[kQuestTableRows][kQuestConditionBytes];
