/*
 * Checks the character, stage and weapon model tables: names as CP932 bytes, file paths, the
 * skinned flag and the row counts behind the table choices. Chosen rows are pinned to exact
 * values, while loops over whole tables check the flags and the form of the paths. Another test
 * fixes the exact set of stage rows whose path lies in the map/fild folder.
 */
#include "content/model_tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A name as the CP932 bytes the game stores, written out so that a source compiled without
// the CP932 execution character set fails here.
std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The name is a std::string so that a row can give it either as a literal or as a byte list, and
// comparing with it compares contents and not pointers.
struct PinnedRow {
    int row;
    std::string name;
    const char* file;
};

TEST(ModelTables, PinnedCharacterRowsHoldTheirShiftJisNamesAndFiles)
{
    // The byte lists matter because a literal here and one in the table would still agree if both
    // were compiled to the same wrong encoding. Rows 0 and 55 are the first and the last of the
    // 56.
    const PinnedRow rows[] = {
        { 0, Bytes({ 0x83, 0x76, 0x83, 0x8C, 0x83, 0x43, 0x83, 0x84, 0x81, 0x5B }), "model/jus/jus.x" },
        { 1, "勇者", "model/jus2/jus2.x" },
        { 17, "カボチャ", "model/enemy/kabo/kabo.x" },
        { 21, "ウサギ", "model/enemy/tunousagi/tunousagi.x" },
        { 52, "人魚", "model/mar/ningyo2.x" },
        { 55, Bytes({ 0x82, 0x61, 0x97, 0x45, 0x8E, 0xD2, 0x82, 0x51 }), "model/Bjus2/Bjus2.x" },
    };
    for (const PinnedRow& pin : rows) {
        const CharaModelEntry& entry = kCharaModelTable[pin.row];
        EXPECT_EQ(entry.name, pin.name) << pin.row;
        EXPECT_STREQ(entry.file, pin.file) << pin.row;
    }
}

TEST(ModelTables, PinnedStageRowsAndTheWeapon)
{
    const PinnedRow rows[] = {
        { 0, "ステージ", "model/stageg.x" },
        { 6, "フィールド１", "model/map/fild/fild1.x" },
        { 7, "町", "model/map/town/town.x" },
        { 37, Bytes({ 0x82, 0x65, 0x82, 0x50, 0x82, 0x50, 0x81, 0x51, 0x82, 0x51 }),
            "model/map/fild/fild11_2.x" },
    };
    for (const PinnedRow& pin : rows) {
        EXPECT_EQ(kStageModelTable[pin.row].name, pin.name) << pin.row;
        EXPECT_STREQ(kStageModelTable[pin.row].file, pin.file) << pin.row;
    }
    EXPECT_EQ(kWeaponModelTable[0].name, Bytes({ 0x8C, 0x95, 0x82, 0x50 }));
    EXPECT_STREQ(kWeaponModelTable[0].file, "model/wepon02.x");
    EXPECT_EQ(kWeaponModelTable[0].skinned, 1);
}

TEST(ModelTables, CharactersAreSkinnedAndStagesStatic)
{
    for (const CharaModelEntry& entry : kCharaModelTable) {
        EXPECT_EQ(entry.skinned, 1) << entry.file;
        EXPECT_EQ(entry.reserved, 0) << entry.file;
    }
    for (const StageModelEntry& entry : kStageModelTable)
        EXPECT_EQ(entry.skinned, 0) << entry.file;
}

// Every file is an archive path of an X file: a typo in a row shows here.
TEST(ModelTables, EveryFileIsAnXFileUnderModel)
{
    std::vector<const char*> files;
    for (const CharaModelEntry& entry : kCharaModelTable)
        files.push_back(entry.file);
    for (const StageModelEntry& entry : kStageModelTable)
        files.push_back(entry.file);
    files.push_back(kWeaponModelTable[0].file);
    for (const char* file : files) {
        const std::string path = file;
        EXPECT_TRUE(path.starts_with("model/") && path.ends_with(".x")) << path;
        // find_first_of looks for either character, so one space or one backslash anywhere in the
        // path fails the row.
        EXPECT_EQ(path.find_first_of(" \\"), std::string::npos) << path;
    }
}

// The rows the map folder substitution changes: all but rows 0 to 5 and 7.
TEST(ModelTables, StageRowsInsideTheFieldFolderAreRowSixAndFromEightOn)
{
    std::vector<int> inside;
    // strstr gives a null pointer when the folder is not in the path, as for row 7,
    // model/map/town/town.x.
    for (int row = 0; row < kStageModelCount; ++row)
        if (std::strstr(kStageModelTable[row].file, "map/fild/"))
            inside.push_back(row);
    std::vector<int> expected { 6 };
    for (int row = 8; row < kStageModelCount; ++row)
        expected.push_back(row);
    // Comparing the whole lists catches a missing row as well as one too many.
    EXPECT_EQ(inside, expected);
}

TEST(ModelTables, TableChoicesSelectTheirRows)
{
    EXPECT_EQ(ModelTableRows(kTableChoiceChara), 56);
    EXPECT_EQ(ModelTableRows(kTableChoiceStage), 38);
    EXPECT_EQ(ModelTableRows(kTableChoiceWeapon), 1);
    // A choice with no table behind it answers 0 rows and not an error value.
    for (const std::int32_t noTable : { kTableChoiceSphere, 2, 5, -1 })
        EXPECT_EQ(ModelTableRows(noTable), 0) << noTable;
    // The valid rows are 0 to count - 1: 55 is the last of 56, and 56 is already outside.
    EXPECT_TRUE(IsModelTableRow(kTableChoiceChara, 55));
    EXPECT_FALSE(IsModelTableRow(kTableChoiceChara, 56));
    EXPECT_TRUE(IsModelTableRow(kTableChoiceWeapon, 0));
    EXPECT_FALSE(IsModelTableRow(kTableChoiceWeapon, 1));
    EXPECT_FALSE(IsModelTableRow(kTableChoiceStage, -1));
}

} // namespace
