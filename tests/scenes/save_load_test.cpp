/*
 * Drives the save and load screen with simulated key presses, one frame at a time, and checks its
 * texts, sounds, state number and the slot files on disk. Tests that need used slots write them
 * before Open, since the captions and the starting row come from the files found while the screen
 * opens. From there keys move the cursor, Z starts a save or a load, and the progress record
 * supplies what is saved or receives what is loaded. Where a question is asked, its answer decides
 * whether the file is touched.
 */
#include "platform/os/local_time.h"
#include "scenes/save_load.h"
#include "screen_fixture.h"
#include "slot_fixture.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "ui/system_message.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace scenetest;
namespace fs = std::filesystem;

constexpr char kEmpty[] = "ＥＭＰＴＹ";

// The state numbers the tests read: 1 browses and takes keys, 7 waits for an answer, 5 saves and 6
// loads in the frame that follows, 8 and 9 close the screen. A save goes back to 1 whether or not
// it worked; a load does so only when it is refused and otherwise goes on to 8.
class SaveLoadTest : public ScreenFixture {
protected:
    void TearDown() override
    {
        // The screen goes first, while what ScreenFixture::TearDown takes apart is still there for
        // its destructor.
        screen.reset();
        ScreenFixture::TearDown();
    }

    // The screen in that mode made and set up in this frame, then stepped once a frame
    // until it browses.
    void Open(std::int32_t mode)
    {
        screen = std::make_unique<cSaveLoad>();
        screen->mode = mode;
        screen->Init();
        // Taken before the first step, so that a test can count the frames of the slide from here.
        opened = frame;
        StepInTask([this] { return screen->Update(); });
        ASSERT_TRUE(FramesUntil([this] { return screen->state == 1; }));
    }

    // A slot file saved at that time of day on 1 June 2025.
    static void WriteSlot(int slot, std::int32_t hour, std::int32_t level = 3)
    {
        // The header's fields run level, quests cleared, minute, hour, day, month, year. The level
        // goes into the status too, so that both copies agree; the other contents come from
        // DistinctSlotFile.
        SaveSlotFile file = slottest::DistinctSlotFile();
        file.header = { level, 2, 0, hour, 1, 6, 2025 };
        file.status.levelIndex = level;
        ASSERT_TRUE(WriteSlotFile(slot, file));
    }

    // Slots count from 1 here and in the file names, but from 0 in slotCaptions and newestSlot:
    // slot 2 is SAV002.DAT and slotCaptions[1].
    static slottest::Bytes Stored(int slot) { return testsupport::readFile(SlotFilePath(slot)); }

    // The page counts from 0 and the numbers on screen from 1: page 4 must show slots 21 to 25
    // with slotCaptions[20] to [24], and call itself page 5 of 10.
    void ExpectPage(int page)
    {
        ASSERT_EQ(screen->page, page);
        for (int r = 0; r < cSaveLoad::kRowsPerPage; ++r) {
            EXPECT_EQ(screen->slotNumbers[r].value, page * 5 + r + 1) << r;
            EXPECT_TRUE(screen->slotNumbers[r].shown) << r;
            EXPECT_EQ(Text(screen->captions[r]), screen->slotCaptions[page * 5 + r]) << r;
            EXPECT_TRUE(Shows(screen->captions[r])) << r;
        }
        EXPECT_EQ(screen->pageNumber.value, page + 1);
        EXPECT_EQ(screen->pageCount.value, 10);
    }

    // Checks the unselected rows as well, so a row that stays green after the cursor has left it
    // fails.
    void ExpectRow(int row)
    {
        ASSERT_EQ(screen->row, row);
        for (int r = 0; r < cSaveLoad::kRowsPerPage; ++r) {
            const std::uint32_t colour = r == row ? 0xFF00FF00u : 0xFF808080u;
            EXPECT_EQ(screen->captions[r].color, colour) << r;
            EXPECT_EQ(Colour(screen->slotNumbers[r].cells[0]), colour) << r;
        }
    }

    // Moves to the slot (1 to 50) from slot 1 with Right and Down.
    void GoTo(int slot)
    {
        // Slot 7 takes 6 / 5 = 1 Right and 6 % 5 = 1 Down; slot 50 takes 9 and 4.
        for (int p = 0; p < (slot - 1) / 5; ++p) {
            Tap(kKeyRight);
            // A page turn slides for some frames, and the next key must wait until the screen
            // browses again.
            ASSERT_TRUE(FramesUntil([this] { return screen->state == 1; }));
        }
        for (int r = 0; r < (slot - 1) % 5; ++r)
            Tap(kKeyDown);
    }

    // Z on a used slot, then the answer.
    void Confirm(bool yes)
    {
        Tap(kKeyZ);
        ASSERT_EQ(screen->state, 7);
        EXPECT_EQ(Text(GetSystemMessage()->text),
            screen->mode == cSaveLoad::kSaveMode ? "セーブデータを\n上書きしてもよろしいですか？"
                                                 : "このデータをロードしますか？");
        // The menu pointer is read afresh before each frame, so Answer can wait while it is still
        // null. Confirm then returns as soon as state 7 is left, before the save or load itself
        // has run; callers step one more Frame for that.
        Answer(yes, [this] { return screen->questionMenu; });
        ASSERT_TRUE(FramesUntil([this] { return screen->state != 7; }));
    }

    std::unique_ptr<cSaveLoad> screen;
    int opened = 0;
};

TEST_F(SaveLoadTest, WithoutSlotFilesEverySlotIsEmptyAndTheScreenOpensOnTheFirst)
{
    Open(cSaveLoad::kSaveMode);
    EXPECT_EQ(frame, opened + 16) << "the window slides in for 15 frames";
    for (const auto& caption : screen->slotCaptions)
        EXPECT_STREQ(caption, kEmpty);
    ExpectPage(0);
    ExpectRow(0);
    EXPECT_TRUE(screen->cursor.shown);
    EXPECT_TRUE(screen->cursor.IsAnimating()) << "the cursor pulses";
    EXPECT_EQ(SlotY(screen->cursor.spriteSlot), screen->rowHomes[0][1]);
    EXPECT_EQ(SlotX(screen->window.spriteSlot), 190.0f) << "centred";
    EXPECT_EQ(SlotY(screen->window.spriteSlot), 80.0f);
    EXPECT_EQ(screen->titleLayer.texture, GetTextureManager().Find("sys/savefont.png"));
    EXPECT_FALSE(fs::exists("save")) << "opening writes nothing";
}

TEST_F(SaveLoadTest, OpensOnThePageAndRowOfTheNewestSlot)
{
    WriteSlot(3, 10);
    WriteSlot(24, 12);
    WriteSlot(40, 12); // as new as slot 24: the lower slot wins
    WriteSlot(41, 11);
    Open(cSaveLoad::kLoadMode);
    // Index 23 is slot 24, which lies on page 23 / 5 = 4 in row 23 % 5 = 3.
    EXPECT_EQ(screen->newestSlot, 23);
    ExpectPage(4);
    ExpectRow(3);
    // The caption shows the level index plus one, so WriteSlot's default of 3 reads as level 4.
    EXPECT_EQ(Text(screen->captions[3]), "ＬＶ４　クエストクリア２　２０２５年６月１日１２時０分");
    EXPECT_EQ(screen->titleLayer.texture, GetTextureManager().Find("sys/loadfont.png"));
    EXPECT_EQ(SlotY(screen->cursor.spriteSlot), screen->rowHomes[3][1]);
}

TEST_F(SaveLoadTest, RowsAndPagesWrapAround)
{
    Open(cSaveLoad::kSaveMode);
    Tap(kKeyUp);
    ExpectRow(4);
    Tap(kKeyDown);
    ExpectRow(0);
    EXPECT_EQ(SeCount(kCursorSe), 2);
    // Page 0 wraps to page 9. The page number has changed by the end of the tap, but the rows are
    // still sliding, so the texts come back only once state 1 is reached.
    Tap(kKeyLeft);
    EXPECT_EQ(screen->page, 9);
    EXPECT_FALSE(screen->slotNumbers[0].shown) << "the page's texts go at once";
    ASSERT_TRUE(FramesUntil([this] { return screen->state == 1; }));
    ExpectPage(9);
    ExpectRow(0);
    EXPECT_EQ(SlotX(screen->rowButtons[0].spriteSlot), screen->rowHomes[0][0]);
    Tap(kKeyRight);
    ASSERT_TRUE(FramesUntil([this] { return screen->state == 1; }));
    ExpectPage(0);
    // Counts add up over the whole test: two row moves and two page turns make four.
    EXPECT_EQ(SeCount(kCursorSe), 4);
}

// The time of day as one comparable number.
std::tuple<int, int, int, int, int> When(int year, int month, int day, int hour, int minute)
{
    return { year, month, day, hour, minute };
}

// Tuples compare from the first field on, so year before month down to minute gives the order in
// time: 23:59 on 31 December 2025 is less than 0:00 on 1 January 2026.
std::tuple<int, int, int, int, int> Now()
{
    const plat::LocalTime t = plat::GetLocalTime();
    return When(t.year, t.month, t.day, t.hour, t.minute);
}

TEST_F(SaveLoadTest, SavingIntoAnEmptySlotWritesItCaptionsItAndStaysOpen)
{
    // Level index 4 and one cleared quest are what the header must hold after the save.
    GetProgressRecord().status.levelIndex = 4;
    GetProgressRecord().data.quests[2].clearCount = 1;
    Open(cSaveLoad::kSaveMode);
    GoTo(7);
    // The clock is read on both sides of the save, so a minute that turns over in between cannot
    // fail the test.
    const auto before = Now();
    Tap(kKeyZ);
    EXPECT_EQ(screen->state, 5);
    Frame();
    const auto after = Now();
    EXPECT_EQ(screen->state, 1) << "the screen stays open";
    EXPECT_EQ(SeCount(kConfirmSe), 1);
    EXPECT_FALSE(GetSystemMessage()->window.shown) << "an empty slot is not asked about";

    const slottest::Bytes stored = Stored(7);
    ASSERT_EQ(stored.size(), kSlotFileBytes);
    // The count must equal the span's fixed extent, kSlotHeaderBytes. The size assertion above it
    // guarantees that so many bytes are there to read.
    const SlotHeader h = DecodeSlotHeader(std::span<const std::uint8_t, kSlotHeaderBytes>(stored.data(), 28));
    EXPECT_EQ(h.levelIndex, 4);
    EXPECT_EQ(h.questsCleared, 1);
    const auto saved = When(h.year, h.month, h.day, h.hour, h.minute);
    EXPECT_LE(before, saved);
    EXPECT_LE(saved, after);

    char expected[cSaveLoad::kCaptionBytes];
    // A second screen that only scans builds the caption from the file on disk, which shows
    // whether the caption set after saving matches what the next opening would show.
    cSaveLoad scan;
    scan.ScanSlots();
    std::snprintf(expected, sizeof expected, "%s", scan.slotCaptions[6]);
    // Six bytes are the three full-width characters at two bytes each, so the comparison depends
    // on a two-byte encoding of the literals.
    EXPECT_EQ(std::string(expected, 4 + 2), "ＬＶ５");
    EXPECT_STREQ(screen->slotCaptions[6], expected);
    EXPECT_EQ(Text(screen->captions[1]), expected);
    EXPECT_TRUE(Shows(screen->captions[1]));
    EXPECT_EQ(screen->captions[1].color, 0xFF00FF00u) << "still the selected row";
}

TEST_F(SaveLoadTest, OverwritingAsksFirstAndNoLeavesTheSlotAsItWas)
{
    WriteSlot(2, 8);
    const slottest::Bytes old = Stored(2);
    Open(cSaveLoad::kSaveMode);
    ASSERT_EQ(screen->row, 1) << "on the newest slot";
    Confirm(false);
    EXPECT_EQ(screen->state, 1);
    EXPECT_EQ(Stored(2), old);
    // The message has to finish going away before the same question can be asked again.
    ASSERT_TRUE(FramesUntil([] { return !GetSystemMessage()->IsBusy(); }));

    // Changing the gold makes the second file differ from the first in a known place.
    GetProgressRecord().status.gold = 31337;
    Confirm(true);
    EXPECT_EQ(screen->state, 5);
    Frame();
    EXPECT_EQ(screen->state, 1);
    const slottest::Bytes now = Stored(2);
    ASSERT_EQ(now.size(), kSlotFileBytes);
    EXPECT_NE(now, old);
    // The gold's low byte comes first: 31337 is 0x7A69, so byte 4388 holds 0x69 and byte 4389
    // holds 0x7A.
    EXPECT_EQ(now[4388] | now[4389] << 8, 31337 & 0xFFFF) << "the record's gold";
}

// Ways a save fails: something stands where the temporary file goes, or the disk is full (a
// write that the file size limit stops as a full disk would).
struct FailingSave {
    // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    bool fullDisk;
    // The text that must follow "not saved, " in the message.
    const char* said; // on stderr
};

// GoogleTest finds this overload through the argument's namespace and prints the name in failure
// messages instead of the raw bytes.
void PrintTo(const FailingSave& c, std::ostream* out)
{
    *out << c.name;
}

class SaveLoadFailedSaveTest : public SaveLoadTest, public testing::WithParamInterface<FailingSave> { };

TEST_P(SaveLoadFailedSaveTest, IsRefusedAndEverySlotKeepsItsFileAndCaption)
{
    WriteSlot(1, 8);
    WriteSlot(2, 9);
    WriteSlot(3, 7);
    const std::vector<slottest::Bytes> before = slottest::EverySlotFile();
    if (!GetParam().fullDisk)
        fs::create_directory("save/SAV002.DAT.tmp");
    Open(cSaveLoad::kSaveMode);
    ASSERT_EQ(screen->row, 1) << "on the newest slot, 2";
    const std::string caption = screen->slotCaptions[1];
    testing::internal::CaptureStderr();
    {
        // The limit is made after the screen has opened and lives only in this block, so it covers
        // the answer and the saving frame but not the checks below. Half the file size lets the
        // write begin and then stops it partway.
        std::unique_ptr<testsupport::FileSizeLimit> fullDisk;
        if (GetParam().fullDisk)
            fullDisk = std::make_unique<testsupport::FileSizeLimit>(kSlotFileBytes / 2);
        Confirm(true);
        Frame();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen->state, 1) << "the screen stays open";
    EXPECT_EQ(SeCount(kRefusalSe), 1);
    EXPECT_NE(said.find(std::string("save/SAV002.DAT: not saved, ") + GetParam().said), std::string::npos)
        << said;
    EXPECT_EQ(slottest::EverySlotFile(), before);
    // In the folder case the obstacle must still stand; in the full disk case the partly written
    // file must have been removed.
    EXPECT_EQ(fs::is_directory("save/SAV002.DAT.tmp"), !GetParam().fullDisk) << "no temporary file is left";
    EXPECT_FALSE(fs::is_regular_file("save/SAV002.DAT.tmp"));
    EXPECT_EQ(screen->slotCaptions[1], caption);
    EXPECT_EQ(Text(screen->captions[1]), caption);
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveLoadFailedSaveTest,
    testing::Values(
        FailingSave { "AFolderWhereTheTemporaryFileGoes", false, "the temporary file cannot be made" },
        FailingSave { "AFullDisk", true, "the temporary file cannot be written: File too large" }),
    [](const testing::TestParamInfo<FailingSave>& info) { return info.param.name; });

TEST_F(SaveLoadTest, AnEmptySlotCannotBeLoaded)
{
    Open(cSaveLoad::kLoadMode);
    // No question comes up: the state is still 1 after the press and the frame that follows.
    Tap(kKeyZ);
    EXPECT_EQ(screen->state, 1);
    EXPECT_EQ(SeCount(kRefusalSe), 1);
    EXPECT_EQ(SeCount(kConfirmSe), 0);
    EXPECT_EQ(screen->loaded, 0);
}

TEST_F(SaveLoadTest, LoadingAUsedSlotAsksThenLoadsAndCloses)
{
    WriteSlot(5, 8, 20);
    Open(cSaveLoad::kLoadMode);
    ASSERT_EQ(screen->row, 4);
    Confirm(true);
    EXPECT_EQ(screen->state, 6);
    Frame();
    EXPECT_EQ(screen->loaded, 1);
    EXPECT_EQ(screen->state, 8);
    const ProgressRecord& record = GetProgressRecord();
    // Stands for what WriteSlot stored, which needs DistinctSlotFile to give the same values on
    // each call. Only the level was changed there, so it is compared with 20 instead.
    const SaveSlotFile file = slottest::DistinctSlotFile();
    EXPECT_EQ(record.status.levelIndex, 20);
    EXPECT_EQ(record.status.maxHp, 736) << "the level's statistics";
    EXPECT_EQ(record.status.gold, file.status.gold);
    EXPECT_EQ(record.data.quests[7].playCount, file.data.quests[7].playCount);
    EXPECT_EQ(record.data.loadedFlag, 1);
    EXPECT_EQ(record.data.resumePosition, 0);
    ASSERT_TRUE(FramesUntil([] { return closed; }));
    EXPECT_EQ(screen->dimLayer.alphaByte, 0);
}

// A file whose caption looks used but which cannot be loaded is refused; nothing is taken
// and the screen browses on.
TEST_F(SaveLoadTest, ASlotThatCannotBeLoadedIsRefusedAndTheScreenStaysOpen)
{
    // Level index 100 does not keep the slot from looking used, so the question is asked; it is
    // the load after the answer that refuses it.
    WriteSlot(1, 8, 100);
    Open(cSaveLoad::kLoadMode);
    // A value the file does not supply, so any partial load would show.
    GetProgressRecord().status.gold = 555;
    testing::internal::CaptureStderr();
    Confirm(true);
    Frame();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not loaded"), std::string::npos);
    EXPECT_EQ(screen->state, 1);
    EXPECT_EQ(screen->loaded, 0);
    EXPECT_EQ(SeCount(kRefusalSe), 1);
    EXPECT_EQ(GetProgressRecord().status.gold, 555);
    EXPECT_EQ(GetProgressRecord().data.loadedFlag, 0);
}

// With and without the screen's images: a missing image counts as 0 x 0 and the screen
// runs the same.
class SaveLoadCloseTest : public SaveLoadTest, public testing::WithParamInterface<bool> {
protected:
    SaveLoadCloseTest()
    {
        // The list is filled in the constructor because that runs before SetUp, where the fixture
        // starts. The title image of load mode is not in it, as the test opens in save mode.
        if (!GetParam())
            for (const char* name : { "sys/saveloadWindow.png", "sys/saveloadButton.png",
                     "sys/saveloadCursor.png", "sys/savefont.png", "sys/saveloadhelp.png" })
                missingImages.push_back(name);
    }
};

TEST_P(SaveLoadCloseTest, XClosesTheScreenWithNothingLoaded)
{
    Open(cSaveLoad::kSaveMode);
    EXPECT_EQ(frame, opened + 16);
    // A single Frame instead of Tap, whose second frame would already have moved on from state 8
    // to 9.
    Frame({ kKeyX });
    EXPECT_EQ(screen->state, 8);
    EXPECT_EQ(SeCount(kCancelSe), 1);
    Frame();
    EXPECT_EQ(screen->state, 9);
    EXPECT_FALSE(screen->captions[0].visible);
    EXPECT_FALSE(screen->cursor.shown);
    const int closing = frame;
    ASSERT_TRUE(FramesUntil([] { return closed; }));
    EXPECT_EQ(frame, closing + 16) << "the window slides out for 15 frames";
    EXPECT_EQ(screen->loaded, 0);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutImages, SaveLoadCloseTest, testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "Images" : "MissingImages"); });

} // namespace
