// The story flag tables of the progress record.
#include "scripting/flag_tables.h"
#include "world/progress_record.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Clears quests so that the stage is the one that `cleared` quests give.
void ClearQuests(ProgressRecord& record, int cleared)
{
    for (int q = 0; q < kQuestsInUse; ++q)
        record.data.quests[q].clearCount = q < cleared ? 1 : 0;
}

TEST(FlagTableA, OnlyTheFirstStagePlusOneFlagsOfARowTakePart)
{
    ProgressRecord record;
    // Stage 0: flag 0 alone.
    EXPECT_EQ(FindFreeFlagA(record, 4), 0);
    SetFlagsA(record, 4);
    EXPECT_EQ(record.data.flagTableA[4][0], 1);
    EXPECT_EQ(record.data.flagTableA[4][1], 0);
    EXPECT_EQ(FindFreeFlagA(record, 4), -1);
    // Stage 1 (four quests cleared): two flags.
    ClearQuests(record, 4);
    EXPECT_EQ(FindFreeFlagA(record, 4), 1);
    SetFlagsA(record, 4);
    EXPECT_EQ(FindFreeFlagA(record, 4), -1);
    // Stage 2: the third flag is offered.
    ClearQuests(record, 5);
    EXPECT_EQ(FindFreeFlagA(record, 4), 2);
    // Back at stage 0 (six cleared) the set flags stay; only flag 0 is looked at.
    ClearQuests(record, 6);
    EXPECT_EQ(record.GetStage(), 0);
    EXPECT_EQ(FindFreeFlagA(record, 4), -1);
    EXPECT_EQ(record.data.flagTableA[4][1], 1);
    // Another row is untouched; a flag set by hand counts as set whatever its value.
    EXPECT_EQ(FindFreeFlagA(record, 5), 0);
    record.data.flagTableA[5][0] = -3;
    EXPECT_EQ(FindFreeFlagA(record, 5), -1);
}

TEST(FlagTableA, AllTwentyFlagsTakePartAtTheLastStage)
{
    ProgressRecord record;
    ClearQuests(record, 40);
    ASSERT_EQ(record.GetStage(), 19);
    SetFlagsA(record, 0);
    for (int i = 0; i < kFlagTableColumns; ++i)
        EXPECT_EQ(record.data.flagTableA[0][i], 1) << i;
    EXPECT_EQ(FindFreeFlagA(record, 0), -1);
}

TEST(FlagTableB, FlagsAreTakenOneAfterTheOther)
{
    ProgressRecord record;
    for (int i = 0; i < kFlagTableColumns; ++i) {
        EXPECT_EQ(FindFreeFlagB(record, 9), i);
        SetNextFlagB(record, 9);
    }
    EXPECT_EQ(FindFreeFlagB(record, 9), -1);
    const ProgressData before = record.data;
    SetNextFlagB(record, 9);
    EXPECT_EQ(std::memcmp(&before, &record.data, sizeof before), 0) << "a 21st call changes nothing";
    EXPECT_EQ(FindFreeFlagB(record, 8), 0);
}

TEST(FlagTables, RowsOutsideTheTableFindNothingAndSetNothing)
{
    ProgressRecord record;
    const ProgressData before = record.data;
    for (int row : { -1, 10, 1000 }) {
        EXPECT_EQ(FindFreeFlagA(record, row), -1) << row;
        EXPECT_EQ(FindFreeFlagB(record, row), -1) << row;
        SetFlagsA(record, row);
        SetNextFlagB(record, row);
    }
    EXPECT_EQ(std::memcmp(&before, &record.data, sizeof before), 0);
}

} // namespace
