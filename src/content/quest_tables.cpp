/*
 * Holds the quest data in three tables that share the quest number as their index: rewards,
 * victory conditions, and titles with scripts. The first two are computed at compile time and
 * published through references to the arrays inside them; the third is written out by hand. Script
 * numbers run one ahead of the rows, so quest 0 runs "quest/quest1" and quest 39 runs
 * "quest/quest40".
 */
#include "content/quest_tables.h"

#include <cstddef>

namespace {

// A function cannot return a bare array, so the struct carries it out of MakeRewards.
struct RewardTable {
    std::int32_t gold[kQuestTableRows];
};

constexpr RewardTable MakeRewards()
{
    RewardTable table {};
    // Quest 0 pays 100 gold, quest 39 pays 4000, and the last row, 49, holds 5000.
    for (int q = 0; q < kQuestTableRows; ++q)
        table.gold[q] = 100 * (q + 1);
    return table;
}

struct ConditionTable {
    char text[kQuestTableRows][kQuestConditionBytes];
};

// Every quest has the same victory condition.
constexpr ConditionTable MakeConditions()
{
    // sizeof includes the terminating NUL, so the loop below copies it too. Text and NUL together
    // must fit in kQuestConditionBytes; a longer text would index past the row, which the compiler
    // rejects in a constant expression.
    constexpr char kCondition[] = "勝利条件：\nターゲットの撃破";
    // Zeroes every row first, so the bytes behind the text are NUL.
    ConditionTable table {};
    for (auto& row : table.text)
        for (std::size_t i = 0; i < sizeof kCondition; ++i)
            row[i] = kCondition[i];
    return table;
}

// As constants these need no code at start-up, so other static initialisers can already read them.
constexpr RewardTable kRewards = MakeRewards();
constexpr ConditionTable kConditions = MakeConditions();

} // namespace

// The tables themselves are local to this source file; other code reaches them through these two
// references, which add no copy.
const std::int32_t (&g_questRewardGold)[kQuestTableRows] = kRewards.gold;
const char (&g_questConditionText)[kQuestTableRows][kQuestConditionBytes] = kConditions.text;

// Rows 40 to 49 are placeholders that no screen shows.
const QuestInfo g_questTable[kQuestTableRows] = {
    { "ラスター平原　フロア１", "quest/quest1" }, // 0
    { "ラスター平原　フロア２", "quest/quest2" }, // 1
    { "ラスター平原　フロア３", "quest/quest3" }, // 2
    { "ラスター平原　フロア４", "quest/quest4" }, // 3
    { "刺客　パンプキンマスター", "quest/quest5" }, // 4
    { "誘いの洞窟　フロア１", "quest/quest6" }, // 5
    { "誘いの洞窟　フロア２", "quest/quest7" }, // 6
    { "誘いの洞窟　フロア３", "quest/quest8" }, // 7
    { "誘いの洞窟　フロア４", "quest/quest9" }, // 8
    { "第二の刺客　パンプキンメイジ", "quest/quest10" }, // 9
    { "スタンレー草原　フロア１", "quest/quest11" }, // 10
    { "スタンレー草原　フロア２", "quest/quest12" }, // 11
    { "スタンレー草原　フロア３", "quest/quest13" }, // 12
    { "スタンレー草原　フロア４", "quest/quest14" }, // 13
    { "ウサギの長　スーパーラビット", "quest/quest15" }, // 14
    { "ブレイズ洞穴　フロア１", "quest/quest16" }, // 15
    { "ブレイズ洞穴　フロア２", "quest/quest17" }, // 16
    { "ブレイズ洞穴　フロア３", "quest/quest18" }, // 17
    { "ブレイズ洞穴　フロア４", "quest/quest19" }, // 18
    { "炎の番人！　ギガントスネーク", "quest/quest20" }, // 19
    { "暁の丘　フロア１", "quest/quest21" }, // 20
    { "暁の丘　フロア２", "quest/quest22" }, // 21
    { "暁の丘　フロア３", "quest/quest23" }, // 22
    { "暁の丘　フロア４", "quest/quest24" }, // 23
    { "東洋の侍！　ブラックナイト", "quest/quest25" }, // 24
    { "人魚の庭園　フロア１", "quest/quest26" }, // 25
    { "人魚の庭園　フロア２", "quest/quest27" }, // 26
    { "人魚の庭園　フロア３", "quest/quest28" }, // 27
    { "人魚の庭園　フロア４", "quest/quest29" }, // 28
    { "人魚の願い！　セイレーン", "quest/quest30" }, // 29
    { "闇の塔跡地　フロア１", "quest/quest31" }, // 30
    { "闇の塔跡地　フロア２", "quest/quest32" }, // 31
    { "闇の塔跡地　フロア３", "quest/quest33" }, // 32
    { "闇の塔跡地　フロア４", "quest/quest34" }, // 33
    { "黒き翼！　堕天使リスティル", "quest/quest35" }, // 34
    { "降臨！　聖天使アナスタシア", "quest/quest36" }, // 35
    { "逆襲のブラックナイト", "quest/quest37" }, // 36
    { "ネリアカリバー・村雨", "quest/quest38" }, // 37
    { "決戦！　魔王ヘルブラスト", "quest/quest39" }, // 38
    { "決着！　正義ＶＳ正義", "quest/quest40" }, // 39
    { "クエスト４０", "quest/quest41" }, // 40
    { "クエスト４１", "quest/quest42" }, // 41
    { "クエスト４２", "quest/quest43" }, // 42
    { "クエスト４３", "quest/quest44" }, // 43
    { "クエスト４４", "quest/quest45" }, // 44
    { "クエスト４５", "quest/quest46" }, // 45
    { "クエスト４６", "quest/quest47" }, // 46
    { "クエスト４７", "quest/quest48" }, // 47
    { "クエスト４８", "quest/quest49" }, // 48
    { "クエスト４９", "quest/quest50" }, // 49
};
