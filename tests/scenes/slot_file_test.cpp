/*
 * Builds slot files in memory, encodes them to bytes, damages some, and runs cSaveLoad and
 * WriteSlotFile on them in a temporary folder. A load puts its result in the shared progress
 * record, so the tests read it back from there and compare it, mostly field by field through
 * SlotFieldTable. The fixture resets that record around each test. ScanSlots runs before captions
 * or the newest slot are read, and a slot is selected before LoadSlot or SaveSlot. The full-disk
 * case runs in a child process and reports through its exit code.
 */
#include "content/growth_tables.h"
#include "scenes/save_load.h"
#include "scenes/slot_file.h"
#include "slot_fixture.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"
#include "world/progress_record.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace slottest;
namespace fs = std::filesystem;

constexpr char kEmpty[] = "ＥＭＰＴＹ";

// The save screen's slot operations in a working folder of their own, on the one progress
// record; no graphics are needed for them.
class SlotFileTest : public testing::Test {
protected:
    // The record outlives a test, so values left by an earlier one would get into a save or a
    // comparison.
    void SetUp() override { GetProgressRecord().Reset(); }
    void TearDown() override { GetProgressRecord().Reset(); }

    // SlotFilePath is relative. The helpers resolve it against dir and the code under test against
    // the working folder, so both reach the same file only while dir is the working folder.
    void WriteFile(int slot, const Bytes& bytes) const { dir.write(SlotFilePath(slot), bytes); }
    static Bytes Encoded(const SaveSlotFile& file)
    {
        const SlotFileBytes bytes = EncodeSlotFile(file);
        return Bytes(bytes.begin(), bytes.end());
    }
    Bytes Stored(int slot) const { return testsupport::readFile(dir / SlotFilePath(slot)); }

    // Selects the slot (1 to 50) on the screen, as the cursor would.
    static void Select(cSaveLoad& screen, int slot)
    {
        // Slots count from 1 but pages and rows from 0; page * kRowsPerPage + row gives slot - 1
        // back.
        screen.page = (slot - 1) / cSaveLoad::kRowsPerPage;
        screen.row = (slot - 1) % cSaveLoad::kRowsPerPage;
    }

    testsupport::TempDir dir { true };
};

// What a load makes of a file that loads: the file's data and status, with the statistics
// of its level, flagged as loaded, resuming at the start.
SaveSlotFile AsLoaded(SaveSlotFile file)
{
    // The level indexes the table unchecked, so pass only files whose level a load accepts.
    const LevelStatsRow& row = kLevelStats[file.status.levelIndex];
    file.status.maxHp = row.maxHp;
    file.status.maxSp = row.maxSp;
    file.status.attack = row.attack;
    file.status.defence = row.defence;
    file.data.loadedFlag = 1;
    file.data.resumePosition = 0;
    return file;
}

// Rebuilds a file from the record's data and status. The header is the argument's own, so
// comparing the result with that same file tests nothing in the header.
SaveSlotFile Loaded(const SaveSlotFile& header)
{
    const ProgressRecord& record = GetProgressRecord();
    SaveSlotFile file;
    file.header = header.header;
    file.data = record.data;
    file.status = record.status;
    return file;
}

// One row of the damage table: the test applies change, encodes, applies cut and writes the
// result. mended is called only when loads is true, so refused rows can leave it null.
struct BadFile {
    const char* name;
    std::function<void(SaveSlotFile&)> change; // on the decoded file, before it is written
    std::function<void(Bytes&)> cut; // on the bytes
    bool listed; // a caption rather than "ＥＭＰＴＹ"
    bool loads;
    std::function<void(SaveSlotFile&)> mended; // what the load makes of the changed file
};

void PrintTo(const BadFile& bad, std::ostream* out)
{
    *out << bad.name;
}

void Unchanged(SaveSlotFile&)
{
}
void Whole(Bytes&)
{
}
// Works both ways: a smaller size drops the end, a larger one pads with 0xEE. A whole file is 4496
// bytes, so CutTo(6000) adds 1504 bytes that the load must ignore.
std::function<void(Bytes&)> CutTo(std::size_t size)
{
    return [size](Bytes& b) { b.resize(size, 0xEE); };
}

// The lengths sit on both sides of two limits. The header's last value, the year, ends at byte 28,
// so 27 bytes give no caption and 28 do. The last status value, defence, ends at 4484, so 4483
// bytes are refused while 4484 load without the 12 reserved bytes. A level outside 0 to 99 also
// refuses the file, whereas a bad quest, camera, position or negative equipment level is replaced
// by a default and the load goes on.
const BadFile kBadFiles[] = {
    { "Empty", Unchanged, CutTo(0), false, false, nullptr },
    { "27Bytes", Unchanged, CutTo(27), false, false, nullptr },
    { "28Bytes", Unchanged, CutTo(28), true, false, nullptr },
    { "4483Bytes", Unchanged, CutTo(4483), true, false, nullptr },
    { "4484Bytes", Unchanged, CutTo(4484), true, true, Unchanged },
    { "LongerThanARecord", Unchanged, CutTo(6000), true, true, Unchanged },
    { "Level100", [](SaveSlotFile& f) { f.header.levelIndex = f.status.levelIndex = 100; }, Whole, true,
        false, nullptr },
    { "LevelMinus1", [](SaveSlotFile& f) { f.header.levelIndex = f.status.levelIndex = -1; }, Whole, true,
        false, nullptr },
    { "StatusLevel100", [](SaveSlotFile& f) { f.status.levelIndex = 100; }, Whole, true, false, nullptr },
    { "Level99", [](SaveSlotFile& f) { f.header.levelIndex = f.status.levelIndex = 99; }, Whole, true, true,
        Unchanged },
    { "Quest50", [](SaveSlotFile& f) { f.data.questIndex = 50; }, Whole, true, true,
        [](SaveSlotFile& f) { f.data.questIndex = 0; } },
    { "QuestMinus1", [](SaveSlotFile& f) { f.data.questIndex = -1; }, Whole, true, true,
        [](SaveSlotFile& f) { f.data.questIndex = 0; } },
    { "Quest39", [](SaveSlotFile& f) { f.data.questIndex = 39; }, Whole, true, true, Unchanged },
    { "NamesWithoutTerminator",
        [](SaveSlotFile& f) {
            // Fills the whole array, leaving no zero byte to end the string; the load must put one
            // in the last byte and keep the letters before it.
            std::memset(f.data.mainScriptName, 'm', kScriptNameBytes);
            std::memset(f.data.talkScriptName, 't', kScriptNameBytes);
        },
        Whole, true, true,
        [](SaveSlotFile& f) {
            f.data.mainScriptName[kScriptNameBytes - 1] = '\0';
            f.data.talkScriptName[kScriptNameBytes - 1] = '\0';
        } },
    { "NaNCamera", [](SaveSlotFile& f) { f.data.cameras[1].view.m[2][3] = std::nanf(""); }, Whole, true, true,
        [](SaveSlotFile& f) { f.data.cameras[1] = SavedCamera {}; } },
    { "InfiniteFarPlane",
        [](SaveSlotFile& f) { f.data.cameras[0].farPlane = std::numeric_limits<float>::infinity(); }, Whole,
        true, true, [](SaveSlotFile& f) { f.data.cameras[0] = SavedCamera {}; } },
    { "NaNPlayerPosition", [](SaveSlotFile& f) { f.status.savedPosition.y = std::nanf(""); }, Whole, true,
        true,
        [](SaveSlotFile& f) {
            f.status.savedPosition = { 0, 0, 0, 1 };
        } },
    { "EquipmentMinus5", [](SaveSlotFile& f) { f.data.equipmentLevels[1] = -5; }, Whole, true, true,
        [](SaveSlotFile& f) { f.data.equipmentLevels[1] = 0; } },
    { "Equipment99", [](SaveSlotFile& f) { f.data.equipmentLevels[2] = 99; }, Whole, true, true, Unchanged },
};

class BadSlotFileTest : public SlotFileTest, public testing::WithParamInterface<BadFile> { };

TEST_P(BadSlotFileTest, IsListedAsItsHeaderSaysAndLoadsMendedOrIsRefused)
{
    const BadFile& bad = GetParam();
    SaveSlotFile file = DistinctSlotFile();
    bad.change(file);
    // change works on values and cut on bytes, so the encoding has to come between them.
    Bytes bytes = Encoded(file);
    bad.cut(bytes);
    WriteFile(12, bytes);

    cSaveLoad screen;
    screen.ScanSlots();
    EXPECT_EQ(std::strcmp(screen.slotCaptions[11], kEmpty) != 0, bad.listed) << screen.slotCaptions[11];

    // Differs from a new record's 100 and from the file's gold, so a refused load that reset the
    // record or copied part of the file would show.
    GetProgressRecord().status.gold = 4321;
    const Bytes before = Encoded(Loaded(file));
    Select(screen, 12);
    ASSERT_EQ(screen.LoadSlot(), bad.loads);
    if (!bad.loads) {
        EXPECT_EQ(Encoded(Loaded(file)), before) << "a refused load changes nothing";
        return;
    }
    // Reached only for files that load, so AsLoaded never indexes the level table with -1 or 100.
    SaveSlotFile expected = AsLoaded(file);
    bad.mended(expected);
    const std::vector<FieldRow> table = SlotFieldTable();
    const SaveSlotFile got = Loaded(file);
    for (const FieldRow& row : table)
        EXPECT_EQ(Hex(row.bytes(got)), Hex(row.bytes(expected))) << row.name;
}

// GoogleTest takes only letters, digits and underscores here and needs each name to be unique,
// which limits what BadFile::name may hold.
INSTANTIATE_TEST_SUITE_P(Cases, BadSlotFileTest, testing::ValuesIn(kBadFiles),
    [](const auto& info) { return std::string(info.param.name); });

// Two files compared field by field, each difference named.
void ExpectSameFields(const Bytes& got, const Bytes& expected)
{
    // The slices below rely on these sizes. A failed ASSERT leaves only this function, not the
    // calling test.
    ASSERT_EQ(got.size(), kSlotFileBytes);
    ASSERT_EQ(expected.size(), kSlotFileBytes);
    for (const FieldRow& row : SlotFieldTable()) {
        const auto slice = [&row](const Bytes& b) {
            const auto at = b.begin() + static_cast<long>(row.offset);
            return Hex(Bytes(at, at + static_cast<long>(row.size)));
        };
        EXPECT_EQ(slice(got), slice(expected)) << row.name << " at " << row.offset;
    }
}

// A new game's record in the file: every byte 0 but its defaults, in their places. In each
// camera the two rig vectors (0, 0, 0, 1), the identity rotation matrix and the far plane
// 4000; in the status HP 45/45, SP 10/10, gold 100, the five vectors (0, 0, 0, 1), attack 20
// and defence 5.
TEST_F(SlotFileTest, ANewGamesRecordIsZeroInTheFileButItsDefaults)
{
    const ProgressRecord fresh;
    SaveSlotFile file;
    file.data = fresh.data;
    file.status = fresh.status;
    Bytes expected(kSlotFileBytes, 0);
    // The type of value picks the Put overload, so callers must pass 1.0f for a float and
    // std::int32_t for an integer.
    const auto putAt = [&expected](std::size_t offset, auto value) {
        Bytes bytes;
        Put(bytes, value);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<long>(offset));
    };
    // Camera starts, 288 bytes apart. Adding 12 and 28 reaches w of position and rotation; 32 + 20
    // * i walks the matrix diagonal, one 16-byte row and one 4-byte column at a time: 608, 628,
    // 648 and 668 for the first camera.
    for (std::size_t camera : { 576u, 864u }) {
        putAt(camera + 12, 1.0f);
        putAt(camera + 28, 1.0f);
        for (std::size_t i = 0; i < 4; ++i)
            putAt(camera + 32 + 20 * i, 1.0f);
        putAt(camera + 272, 4000.0f);
    }
    const std::int32_t words[] = { 45, 45, 10, 10, 100 };
    for (std::size_t i = 0; i < std::size(words); ++i)
        putAt(4372 + 4 * i, words[i]);
    // Visits 4392, 4408, 4424, 4440 and 4456 and sets w, 12 bytes in; exp at 4472 stays 0.
    for (std::size_t vector = 4392; vector < 4472; vector += 16)
        putAt(vector + 12, 1.0f);
    putAt(4476, std::int32_t { 20 });
    putAt(4480, std::int32_t { 5 });
    ExpectSameFields(Encoded(file), expected);
}

// Any bytes decode field by field from the offsets of the table and encode back to the same
// bytes, but for the reserved ones, which are never read and always written as 0.
TEST_F(SlotFileTest, DecodingAndEncodingAgainKeepsEveryByteButTheReservedOnes)
{
    SlotFileBytes stored;
    // As 7 is odd, the low byte takes all 256 values before repeating, so a field read from a
    // nearby wrong offset is noticed. The bytes start 1, 8, 15, 22.
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<std::uint8_t>(i * 7 + 1);
    SaveSlotFile file;
    // The level comes out far above 99 and must be kept as it is: decoding does no range check,
    // LoadSlot does.
    DecodeSlotFile(stored, file);
    Bytes expected(stored.begin(), stored.end());
    for (const FieldRow& row : SlotFieldTable()) {
        const auto at = expected.begin() + static_cast<long>(row.offset);
        if (row.reserved)
            std::fill(at, at + static_cast<long>(row.size), 0);
        else
            EXPECT_EQ(Hex(row.bytes(file)), Hex(Bytes(at, at + static_cast<long>(row.size)))) << row.name;
    }
    ExpectSameFields(Encoded(file), expected);
}

TEST_F(SlotFileTest, ALoadTakesTheLevelTableAndLeavesTheRestOfTheRecord)
{
    SaveSlotFile file = DistinctSlotFile();
    file.header.levelIndex = file.status.levelIndex = 10;
    file.status.maxHp = 1;
    file.status.attack = 2;
    WriteFile(3, Encoded(file));
    ProgressRecord& record = GetProgressRecord();
    // These three have no field in the slot file, so a load must leave them alone.
    record.tintSwitch = 1;
    record.remainingTargets = 4;
    record.killCount = 5;

    cSaveLoad screen;
    Select(screen, 3);
    ASSERT_TRUE(screen.LoadSlot());
    EXPECT_EQ(record.status.maxHp, 182);
    EXPECT_EQ(record.status.maxSp, 25);
    EXPECT_EQ(record.status.attack, 80);
    EXPECT_EQ(record.status.defence, 20);
    // The file's hp is at least 1000, above the new maxHp of 182, and still stays as stored.
    EXPECT_EQ(record.status.hp, file.status.hp) << "HP is not refilled";
    EXPECT_EQ(record.data.loadedFlag, 1);
    EXPECT_EQ(record.data.resumePosition, 0);
    EXPECT_EQ(record.tintSwitch, 1);
    EXPECT_EQ(record.remainingTargets, 4);
    EXPECT_EQ(record.killCount, 5);
}

TEST_F(SlotFileTest, ASaveWritesTheRecordWithItsLevelAndClearedQuestsInTheHeader)
{
    ProgressRecord& record = GetProgressRecord();
    record.status.levelIndex = 6;
    // Three clears over two quests on the board: the header counts quests, not clears, so it must
    // say 2.
    record.data.quests[0].clearCount = 2;
    record.data.quests[5].clearCount = 1;
    record.data.quests[40].clearCount = 7; // beyond the board: not counted
    cSaveLoad screen;
    Select(screen, 7);
    ASSERT_TRUE(screen.SaveSlot()) << "the save folder is made when it is missing";
    const Bytes stored = Stored(7);
    // The fixed-extent span below needs exactly this many bytes, hence ASSERT and not EXPECT.
    ASSERT_EQ(stored.size(), kSlotFileBytes);
    SaveSlotFile file;
    DecodeSlotFile(std::span<const std::uint8_t, kSlotFileBytes>(stored.data(), kSlotFileBytes), file);
    EXPECT_EQ(file.header.levelIndex, 6);
    EXPECT_EQ(file.header.questsCleared, 2);
    EXPECT_EQ(Encoded(Loaded(file)), Encoded(file)) << "data and status whole";
    EXPECT_TRUE(fs::is_directory(dir / "save"));
    EXPECT_FALSE(fs::exists(dir / "save/SAV007.DAT.tmp"));
}

// A save that cannot be completed keeps the old file whole.
TEST_F(SlotFileTest, AFailedSaveKeepsTheOldFile)
{
    const Bytes old = Encoded(DistinctSlotFile());
    WriteFile(9, old);
    // A folder at this path keeps a file from being opened there. WriteFile has to come first,
    // because create_directory does not make the missing parent save/.
    fs::create_directory(dir / "save/SAV009.DAT.tmp"); // where the temporary file would go
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSlotFile(9, SaveSlotFile {}));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("save/SAV009.DAT: not saved"), std::string::npos) << said;
    EXPECT_EQ(Stored(9), old);
}

// A full disk: "save/" is a memory file system of 64 KiB (in a child process) that holds four
// slots and a filler taking the rest of its room. Saves over a slot and into an empty one are
// refused; every slot keeps its file byte for byte or stays without one, and no temporary file
// is left. The child's exit code says what failed.
int SaveOnAFullDisk()
{
    for (int slot : { 1, 2, 25, 50 }) {
        SaveSlotFile file = DistinctSlotFile();
        file.status.gold = slot;
        if (!WriteSlotFile(slot, file))
            return 1;
    }
    // Taken before the disk is filled and compared after each refused save. Slot 2 has a file to
    // keep; slot 3 must stay without one.
    const std::vector<Bytes> before = EverySlotFile();
    if (!testsupport::FillDisk("save/filler"))
        return 2;
    for (int slot : { 2, 3 }) {
        if (WriteSlotFile(slot, SaveSlotFile {}))
            return 3;
        if (EverySlotFile() != before)
            return 4;
        // EverySlotFile looks only at the slots' own paths, so a leftover temporary file needs its
        // own check.
        if (fs::exists(SlotFilePath(slot) + ".tmp"))
            return 5;
    }
    return 0;
}

TEST_F(SlotFileTest, AFullDiskRefusesTheSaveAndLeavesEverySlotWhole)
{
    fs::create_directory(dir / "save");
    const int code = testsupport::RunOnSmallFileSystem((dir / "save").string(), 64 * 1024, SaveOnAFullDisk);
    // A system that refuses the mount says nothing about saving, so the test is skipped, not
    // failed.
    if (code == testsupport::kCannotMount)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(code, 0) << "1 a first save failed, 2 the disk did not fill, 3 a save on the full disk "
                          "succeeded, 4 a slot changed, 5 a temporary file was left";
}

TEST_F(SlotFileTest, AFileWhereTheSaveFolderShouldBeRefusesTheSave)
{
    dir.write("save", std::string("not a folder"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSlotFile(1, SaveSlotFile {}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
}

struct SavedAt {
    int slot;
    std::int32_t year, month, day, hour, minute;
};

// saves counts slots from 1 and newest from 0, so a win for slot 30 is expected as 29.
struct NewestCase {
    const char* name;
    std::vector<SavedAt> saves;
    int newest; // slot index 0 to 49
};

class NewestSlotTest : public SlotFileTest, public testing::WithParamInterface<NewestCase> { };

TEST_P(NewestSlotTest, IsTheGreatestKeyWithTiesToTheLowerSlot)
{
    for (const SavedAt& s : GetParam().saves) {
        SaveSlotFile file;
        // The header runs from minute up to year, the reverse of SavedAt, after the level and the
        // cleared quests.
        file.header = { 0, 0, s.minute, s.hour, s.day, s.month, s.year };
        WriteFile(s.slot, Encoded(file));
    }
    cSaveLoad screen;
    screen.ScanSlots();
    EXPECT_EQ(screen.newestSlot, GetParam().newest);
}

// Summing such values in plain signed arithmetic would overflow. The key must stay defined: slot
// 5, all kMax, beats a real date, and slot 7, all kMin, does not win.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The tie case writes slot 30 first, so the order of writing cannot be what decides it. When no
// key wins, as for the year -3000 alone in slot 8, the result is 0, the same as with no files.
INSTANTIATE_TEST_SUITE_P(Cases, NewestSlotTest,
    testing::Values(NewestCase { "NoFiles", {}, 0 },
        NewestCase { "LaterMinute", { { 4, 2025, 6, 1, 12, 0 }, { 30, 2025, 6, 1, 12, 1 } }, 29 },
        NewestCase { "TieKeepsTheLowerSlot", { { 30, 2025, 6, 1, 12, 0 }, { 4, 2025, 6, 1, 12, 0 } }, 3 },
        // The year is added, not scaled: December wins over the next January.
        NewestCase {
            "DecemberOverTheNextJanuary", { { 2, 2024, 12, 31, 23, 59 }, { 1, 2025, 1, 1, 0, 0 } }, 1 },
        NewestCase { "CorruptValuesGiveADefinedKey",
            { { 5, kMax, kMax, kMax, kMax, kMax }, { 6, 2025, 6, 1, 12, 0 },
                { 7, kMin, kMin, kMin, kMin, kMin } },
            4 },
        NewestCase { "NegativeKeysNeverWin", { { 8, -3000, 0, 0, 0, 0 } }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlotFileTest, CaptionsShowTheHeaderInFullWidthDigitsAndMissingFilesAsEmpty)
{
    SaveSlotFile file;
    // Level index 11 shows as 12, since captions count levels from 1, and single digits get no
    // leading zero.
    file.header = { 11, 4, 5, 9, 30, 7, 2025 };
    WriteFile(1, Encoded(file));
    file.header = { kMax, -1, 0, 0, 0, 0, 0 };
    WriteFile(2, Encoded(file));
    cSaveLoad screen;
    screen.ScanSlots();
    EXPECT_STREQ(screen.slotCaptions[0], "ＬＶ１２　クエストクリア４　２０２５年７月３０日９時５分");
    EXPECT_STREQ(screen.slotCaptions[1], "ＬＶ２１４７４８３６４７　クエストクリア０　０年０月０日０時０分")
        << "negative values show 0, the highest level no more than itself";
    for (int i = 2; i < kSaveSlotCount; ++i)
        EXPECT_STREQ(screen.slotCaptions[i], kEmpty) << i;
}

} // namespace
