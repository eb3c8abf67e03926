/*
 * Exercises the player's progress record through its public members: the state of a new game, the
 * tint handed to the model draws, experience and levels, gold, and the stage derived from cleared
 * quests. Most tests build their own record, set a few fields directly and check what one call
 * changes. The tests that use the shared record reset it first, because it outlives each test and
 * would otherwise carry state between them. Tables of cases concentrate on the values on either
 * side of each limit.
 */
#include "content/growth_tables.h"
#include "world/progress_record.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// A record's bytes as they lie in memory, to compare whole records.
template <class T> std::vector<std::uint8_t> BytesOf(const T& record)
{
    // Comparing raw bytes covers each member without listing it, including members added later.
    // Padding is compared too, so two records match only if their gaps hold the same bytes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    // Pointers do not convert to bytes, so these braces pick the vector's range constructor and
    // copy the whole record rather than making a two-element list.
    return { bytes, bytes + sizeof record };
}

// -- new game ----------------------------------------------------------------

TEST(ProgressRecordNewGame, StartsAtLevelOneWithTheFirstRowsStatistics)
{
    ProgressRecord record;
    const PlayerStatus& s = record.status;
    EXPECT_EQ(s.levelIndex, 0);
    EXPECT_EQ(s.hp, 45);
    EXPECT_EQ(s.maxHp, 45);
    EXPECT_EQ(s.sp, 10);
    EXPECT_EQ(s.maxSp, 10);
    EXPECT_EQ(s.gold, 100);
    EXPECT_EQ(s.attack, 20);
    EXPECT_EQ(s.defence, 5);
    EXPECT_EQ(s.exp, 0);
    // Tint components start at 255, not at 1.
    EXPECT_EQ(record.tintColour.x, 255.0f);
    EXPECT_EQ(record.tintColour.w, 255.0f);
    EXPECT_EQ(record.baseTintColour.y, 255.0f);
    EXPECT_EQ(record.remainingTargets, 0);
    EXPECT_EQ(record.killCount, 0);
}

// A played record reset for a new game is byte for byte a fresh one.
TEST(ProgressRecordNewGame, ResetClearsEverythingAGameChanges)
{
    // The changes reach into nested arrays and strings as well as plain members, so a reset that
    // handled only the top-level values would fail the byte comparison below.
    ProgressRecord played;
    played.tintColour = { 10, 20, 30, 40 };
    played.baseTintColour = { 1, 2, 3, 4 };
    played.tintSwitch = 1;
    played.secondFlag = 1;
    played.remainingTargets = 3;
    played.killCount = 12;
    played.lastWord = 7;
    played.status.levelIndex = 40;
    played.status.hp = 3;
    played.status.gold = 5000;
    played.status.exp = 40000;
    played.status.livePosition = { 5, 6, 7, 1 };
    played.data.resumePosition = 88;
    played.data.questIndex = 5;
    played.data.loadedFlag = 1;
    played.data.talkCharaIndex = 4;
    std::strcpy(played.data.mainScriptName, "town01");
    std::strcpy(played.data.talkScriptName, "talk_smith");
    played.data.cameras[1].position = { 100, 50, -20, 1 };
    played.data.cameras[0].farPlane = 9.0f;
    played.data.quests[39].clearCount = 2;
    played.data.flagTableA[9][19] = 1;
    played.data.flagTableB[0][0] = 1;
    played.data.equipmentLevels[2] = 4;

    played.Reset();

    ProgressRecord fresh;
    EXPECT_EQ(BytesOf(played.status), BytesOf(fresh.status));
    EXPECT_EQ(BytesOf(played.data), BytesOf(fresh.data));
    // memcmp demands identical bits, which is stricter than comparing floats: 0 and -0 would count
    // as different.
    EXPECT_EQ(std::memcmp(&played.tintColour, &fresh.tintColour, sizeof(dx::Vec4)), 0);
    EXPECT_EQ(std::memcmp(&played.baseTintColour, &fresh.baseTintColour, sizeof(dx::Vec4)), 0);
    EXPECT_EQ(played.tintSwitch, 0);
    EXPECT_EQ(played.secondFlag, 0);
    EXPECT_EQ(played.remainingTargets, 0);
    EXPECT_EQ(played.killCount, 0);
    EXPECT_EQ(played.lastWord, 0);
}

TEST(ProgressRecordNewGame, TheSharedRecordIsOneNewGame)
{
    ProgressRecord& shared = GetProgressRecord();
    EXPECT_EQ(&shared, &GetProgressRecord());
    // Another test in the same process may already have changed the shared record, so its state is
    // unknown until this reset.
    shared.Reset();
    ProgressRecord fresh;
    EXPECT_EQ(BytesOf(shared.status), BytesOf(fresh.status));
    EXPECT_EQ(BytesOf(shared.data), BytesOf(fresh.data));
}

// The model draws see the record's tint once start-up installs its reader.
TEST(ProgressRecordTint, TheModelDrawsReadTheRecordsTint)
{
    ProgressRecord& shared = GetProgressRecord();
    shared.Reset();
    SetModelTintReader(ReadProgressModelTint);
    EXPECT_FALSE(ReadModelTint().tintSwitch);

    // The reader is already installed when these fields change. Seeing the new values below shows
    // that the tint is read from the record at each call, not captured at installation.
    shared.tintColour = { 10.0f, 20.0f, 30.0f, 40.0f };
    shared.tintSwitch = 1;
    shared.secondFlag = 1;
    const ModelTint tint = ReadModelTint();
    EXPECT_TRUE(tint.tintSwitch);
    EXPECT_TRUE(tint.secondFlag);
    EXPECT_EQ(tint.colour.x, 10.0f);
    EXPECT_EQ(tint.colour.w, 40.0f);

    // The reader and the shared record are global, so both are put back to keep the tint out of
    // later tests.
    SetModelTintReader(nullptr);
    shared.Reset();
}

// -- EXP and levels ----------------------------------------------------------

TEST(ProgressRecordExp, FifteenAtTheStartRisesOneLevelWithoutRefillingHp)
{
    ProgressRecord record;
    // The first threshold is 10 and the second 23, so 15 EXP gives exactly one level. The maxima
    // come from row 1 of the table, while current HP and SP keep their old values: 45 of 51 and 10
    // of 11.
    EXPECT_TRUE(record.AddExp(15));
    EXPECT_EQ(record.status.exp, 15);
    EXPECT_EQ(record.status.levelIndex, 1);
    EXPECT_EQ(record.status.maxHp, 51);
    EXPECT_EQ(record.status.maxSp, 11);
    EXPECT_EQ(record.status.attack, 23);
    EXPECT_EQ(record.status.defence, 5);
    EXPECT_EQ(record.status.hp, 45);
    EXPECT_EQ(record.status.sp, 10);
}

// One level per call: 100 EXP passes the thresholds 10, 23, 39, 60 and 87 but not 121.
TEST(ProgressRecordExp, RisesAtMostOneLevelPerCall)
{
    ProgressRecord record;
    EXPECT_TRUE(record.AddExp(100));
    EXPECT_EQ(record.status.levelIndex, 1);
    for (int expected = 2; expected <= 5; ++expected) {
        // Adding 0 changes no EXP but still runs the threshold check, so each call collects one of
        // the levels already earned.
        EXPECT_TRUE(record.AddExp(0));
        EXPECT_EQ(record.status.levelIndex, expected);
    }
    EXPECT_FALSE(record.AddExp(0));
    EXPECT_EQ(record.status.levelIndex, 5);
    EXPECT_EQ(record.status.exp, 100);
    EXPECT_EQ(record.status.maxHp, kLevelStats[5].maxHp);
}

TEST(ProgressRecordExp, LevelRisesExactlyAtTheThresholdAndStopsAtTheTopIndex)
{
    struct Case {
        int levelIndex;
        std::int32_t exp;
        std::int32_t amount;
        bool rises;
    };
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    // A level rises when EXP reaches the threshold stored at the current index: at index 0, a
    // total of 9 is not enough and 9 + 1 = 10 is. Index 97 is the last that can rise, so EXP alone
    // leads no further than 98, however much is held.
    const Case cases[] = {
        { 0, 0, 9, false }, { 0, 9, 1, true }, { 31, kExpThresholds[31] - 1, 0, false },
        { 31, kExpThresholds[31] - 1, 1, true }, { 97, kExpThresholds[97], 0, true },
        { 98, 3000000, 0, false }, { 99, 3000000, 0, false }, // a loaded level index past the top
        { 100, 3000000, 0, false }, // outside the table
        { -1, 3000000, 0, false }, // outside the table
    };
    for (const Case& c : cases) {
        ProgressRecord record;
        record.status.levelIndex = c.levelIndex;
        record.status.exp = c.exp;
        // A marker value: if the level does not rise, it must survive untouched, which shows that
        // the statistics were not applied again.
        record.status.maxHp = kMost;
        EXPECT_EQ(record.AddExp(c.amount), c.rises) << "level index " << c.levelIndex << ", EXP " << c.exp;
        EXPECT_EQ(record.status.levelIndex, c.levelIndex + (c.rises ? 1 : 0));
        EXPECT_EQ(record.status.maxHp, c.rises ? kLevelStats[c.levelIndex + 1].maxHp : kMost);
    }
}

TEST(ProgressRecordExp, ExpHoldsAtTheLargestValueInsteadOfWrapping)
{
    ProgressRecord record;
    record.status.levelIndex = kTopLevelIndex;
    // Adding 100 here would pass the largest 32-bit value by 95. Starting at the top level keeps
    // level rises out of the check.
    record.status.exp = std::numeric_limits<std::int32_t>::max() - 5;
    record.AddExp(100);
    EXPECT_EQ(record.status.exp, std::numeric_limits<std::int32_t>::max());
}

TEST(ProgressRecordExp, LevelUpEffectStandsFifteenAboveTheLiveCentre)
{
    ProgressRecord record;
    record.status.liveCentre = { 1.5f, 2.0f, -3.0f, 1.0f };
    dx::Vec4 p = record.LevelUpEffectPosition();
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, 17.0f);
    EXPECT_EQ(p.z, -3.0f);
    EXPECT_EQ(p.w, 1.0f);
}

TEST(ProgressRecordExp, LevelStatisticsFollowTheLevelIndexInsideTheTableOnly)
{
    ProgressRecord record;
    // Row 99 exists in the table although EXP cannot lead to it. Applying statistics depends only
    // on the index and ignores the EXP held.
    record.status.levelIndex = 99;
    EXPECT_TRUE(record.ApplyLevelStats());
    EXPECT_EQ(record.status.maxHp, 22904);
    EXPECT_EQ(record.status.defence, 1539);

    // One step outside either end of the table the call returns false and leaves the values from
    // row 99 in place.
    for (int outside : { -1, 100 }) {
        record.status.levelIndex = outside;
        EXPECT_FALSE(record.ApplyLevelStats());
        EXPECT_EQ(record.status.maxHp, 22904);
    }
}

// -- gold --------------------------------------------------------------------

TEST(ProgressRecordGold, CapsAt999999WithNoLowerBound)
{
    struct Case {
        std::int32_t gold;
        std::int32_t amount;
        std::int32_t expected;
    };
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    // The cap applies to the result, so 2000000 drops to 999999 even when 0 is added. Spending may
    // push gold below zero, as 100 - 200 = -100 shows; only the limits of the 32-bit type stop it
    // further down.
    const Case cases[] = {
        { 999799, 500, 999999 }, { 999000, 999, 999999 }, { 999000, 998, 999998 }, { 100, -200, -100 },
        { 2000000, 0, 999999 }, { 999998, kMost, 999999 }, // no wrap past the largest value
        { kLeast + 5, -10, kLeast }, // nor past the smallest
    };
    for (const Case& c : cases) {
        ProgressRecord record;
        record.status.gold = c.gold;
        record.AddGold(c.amount);
        EXPECT_EQ(record.status.gold, c.expected) << c.gold << " + " << c.amount;
    }
}

// -- cleared quests and stages -----------------------------------------------

TEST(ProgressRecordQuests, OnlyQuestsBelow40Count)
{
    ProgressRecord record;
    // Slots from 40 upwards exist in the record but must add nothing to the count.
    for (int q = 40; q < kQuestSlotCount; ++q)
        record.data.quests[q].clearCount = 1;
    EXPECT_EQ(record.CountQuestsCleared(), 0);
    // A quest cleared three times still counts once, so the total below is 2 and not 4.
    record.data.quests[0].clearCount = 3;
    record.data.quests[39].clearCount = 1;
    EXPECT_EQ(record.CountQuestsCleared(), 2);
}

// The stage for every possible count of cleared quests.
TEST(ProgressRecordQuests, StageFollowsTheClearedCount)
{
    // The stage is not a running total. It is nonzero only at certain counts: 4 gives 1, 5 gives
    // 2, then 6 to 8 fall back to 0 until 9 gives 3. From 34 on, each further quest gives the next
    // stage, up to 19 at 40.
    constexpr int kStageByCount[kQuestsInUse + 1] = {
        0, 0, 0, 0, 1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 5, 6, 0, 0, 0, 7, 8, //
        0, 0, 0, 9, 10, 0, 0, 0, 11, 12, 0, 0, 0, 13, 14, 15, 16, 17, 18, 19, //
    };
    for (int count = 0; count <= kQuestsInUse; ++count) {
        ProgressRecord record;
        // Stepping by 7 through 40 slots visits 0, 7, 14, 21, 28, 35, 2 and so on without repeats,
        // since 7 and 40 share no factor. The cleared quests are thus scattered, and the stage
        // must depend on how many there are, not which.
        for (int q = 0; q < count; ++q)
            record.data.quests[(q * 7) % kQuestsInUse].clearCount = 1;
        // An assertion rather than an expectation: with a wrong count the stage check would mean
        // nothing, so the test ends here.
        ASSERT_EQ(record.CountQuestsCleared(), count);
        EXPECT_EQ(record.GetStage(), kStageByCount[count]) << count << " quests cleared";
    }
}

} // namespace
