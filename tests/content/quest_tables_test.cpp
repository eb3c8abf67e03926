/*
 * Checks the quest board's titles, script paths, rewards and condition texts. The last test ties
 * them to the glyph table by looking up the texts character by character.
 */
#include "content/glyph_table.h"
#include "content/quest_tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(QuestTables, RowsHoldTheBoardsQuestsAndThePlaceholders)
{
    struct Row {
        int q;
        const char* title;
        const char* script;
    };
    // Placeholder titles count from 0 but scripts from 1, so row 40 is titled 40 and names the
    // script quest41.
    const Row rows[] = {
        { 0, "ラスター平原　フロア１", "quest/quest1" },
        { 4, "刺客　パンプキンマスター", "quest/quest5" },
        { 19, "炎の番人！　ギガントスネーク", "quest/quest20" },
        { 39, "決着！　正義ＶＳ正義", "quest/quest40" },
        { 40, "クエスト４０", "quest/quest41" },
        { 49, "クエスト４９", "quest/quest50" },
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(g_questTable[row.q].title, row.title) << row.q;
        EXPECT_STREQ(g_questTable[row.q].script, row.script) << row.q;
    }
    for (int q = 0; q < kQuestTableRows; ++q)
        EXPECT_EQ(g_questTable[q].script, "quest/quest" + std::to_string(q + 1)) << q;
}

TEST(QuestTables, RewardsGrowByAHundredAndEveryConditionIsTheSame)
{
    // The gold is (q + 1) * 100 at these rows: row 12 gives 1300.
    EXPECT_EQ(g_questRewardGold[0], 100);
    EXPECT_EQ(g_questRewardGold[12], 1300);
    EXPECT_EQ(g_questRewardGold[39], 4000);
    EXPECT_EQ(g_questRewardGold[49], 5000);
    for (int q = 0; q < kQuestTableRows; ++q)
        EXPECT_STREQ(g_questConditionText[q], "勝利条件：\nターゲットの撃破") << q;
}

// A character the glyph table lacks would silently show the glyph of row 0.
TEST(QuestTables, EveryCharacterOfTheBoardsTextsHasAGlyph)
{
    for (int q = 0; q < kQuestTableRows; ++q) {
        for (const char* text : { g_questTable[q].title, g_questConditionText[q] }) {
            for (const char* c = text; *c != '\0'; ++c) {
                if (*c == '\n')
                    continue;
                EXPECT_GE(FindGlyphRow(c), 0) << "quest " << q << " at byte " << (c - text);
                // Skips the trail byte; the loop's own step then reaches the next character. A
                // line break is one byte, so the five characters before it in the condition text
                // take bytes 0 to 9, the break is byte 10 and the next character starts at 11.
                ++c;
            }
        }
    }
}

} // namespace
