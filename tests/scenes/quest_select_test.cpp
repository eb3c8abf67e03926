/*
 * Drives the quest board through its life: entries built from the progress record, browsing and
 * page turns, then a choice or a cancel. The tests fill the shared record before the entries are
 * built, and Open then runs the board into state 1, where it takes keys. From there Left passes
 * through states 2 and 3 back to 1, Z on an unlocked quest asks a question in state 5, and X leads
 * to state 7. A yes goes to state 6 and a no back to 1; the result holds the chosen quest's index,
 * or -1 for none.
 */
#include "content/quest_tables.h"
#include "scenes/quest_select.h"
#include "screen_fixture.h"
#include "ui/system_message.h"

#include <memory>
#include <string>

namespace {

using namespace scenetest;

constexpr char kLocked[] = "？？？";

// Holds one board and the checks shared by the tests. A fatal assertion inside a helper returns
// from that helper only, so the test that called it goes on.
class QuestSelectTest : public ScreenFixture {
protected:
    void TearDown() override
    {
        // The board has to go before the base fixture tears down; as a member it would otherwise
        // live until the fixture object itself is destroyed.
        board.reset();
        ScreenFixture::TearDown();
    }

    // Quests 0 to 39 unlocked but for the listed ones.
    static void Unlock(std::initializer_list<int> locked = {})
    {
        for (int q = 0; q < cQuestSelect::kQuestCount; ++q)
            GetProgressRecord().data.quests[q].unlocked = 1;
        // Locks after unlocking everything, so the listed quests win. Only the unlocked field is
        // written; play and clear counts stay as the test has set them.
        for (int q : locked)
            GetProgressRecord().data.quests[q].unlocked = 0;
    }

    // The board made and set up in this frame, then stepped once a frame until it browses.
    void Open()
    {
        board = std::make_unique<cQuestSelect>();
        board->Init();
        // Taken right after Init, so that a test can measure the opening as a number of frames
        // from here.
        opened = frame;
        StepInTask([this] { return board->Update(); });
        ASSERT_TRUE(FramesUntil([this] { return board->state == 1; }));
    }

    // The rows show quests page * 10 to page * 10 + 9, and the numbers on screen count from 1: on
    // page 2, row 7 is quest index 27, shown as 28.
    void ExpectPage(int page)
    {
        ASSERT_EQ(board->page, page);
        for (int i = 0; i < cQuestSelect::kRowsPerPage; ++i) {
            const int q = page * 10 + i;
            EXPECT_EQ(board->rowNumbers[i].value, q + 1) << i;
            EXPECT_TRUE(board->rowNumbers[i].shown) << i;
            EXPECT_EQ(Text(board->titleTexts[i]), board->entries[q].title) << i;
            EXPECT_TRUE(Shows(board->titleTexts[i])) << i;
        }
        EXPECT_EQ(board->pageNumber.value, page + 1);
        EXPECT_EQ(board->pageCount.value, 4);
    }

    // The detail texts show quest q's condition, reward and counts.
    void ExpectDetail(int q)
    {
        EXPECT_EQ(Text(board->detailTexts[0]), board->entries[q].conditionText);
        EXPECT_EQ(Text(board->detailTexts[1]), board->entries[q].rewardText);
        EXPECT_EQ(Text(board->detailTexts[2]), board->entries[q].countText);
    }

    // The chosen row is green with its mark at full brightness, the others grey. The cursor is
    // compared with the row's resting place, so this holds only once its glide has ended.
    void ExpectHighlight(int row)
    {
        for (int i = 0; i < cQuestSelect::kRowsPerPage; ++i) {
            const std::uint32_t colour = i == row ? 0xFF00FF00u : 0xFF808080u;
            EXPECT_EQ(board->titleTexts[i].color, colour) << i;
            EXPECT_EQ(Colour(board->rowNumbers[i].cells[0]), colour) << i;
            EXPECT_EQ(Colour(board->marks[i]), i == row ? 0xFFFFFFFFu : 0xFF808080u) << i;
        }
        EXPECT_EQ(SlotX(board->cursor.spriteSlot), board->buttonHomes[row][0]);
        EXPECT_EQ(SlotY(board->cursor.spriteSlot), board->buttonHomes[row][1]);
    }

    // Through Z and the question to the answer.
    void Accept(bool yes)
    {
        Tap(kKeyZ);
        ASSERT_EQ(board->state, 5);
        Answer(yes, [this] { return board->questionMenu; });
        // Leaving state 5 is the common sign of both answers: a yes goes on to 6, a no back to 1.
        ASSERT_TRUE(FramesUntil([this] { return board->state != 5; }));
    }

    std::unique_ptr<cQuestSelect> board;
    int opened = 0;
};

// The first three fields are the stored progress, the rest what the board must make of it. The
// expected new flag is 1 exactly where the play count is 0, even for a locked or a cleared quest.
struct EntryCase {
    std::int32_t unlocked, playCount, clearCount;
    std::int32_t mark, newFlag;
    bool locked;
};

TEST_F(QuestSelectTest, EntriesTakeTheirMarkTitleAndTextsFromTheProgress)
{
    const EntryCase cases[] = {
        { 0, 0, 0, cQuestSelect::kNoMark, 1, true },
        { 2, 0, 0, cQuestSelect::kNoMark, 1, true }, // unlocked only when exactly 1
        { 1, 0, 0, cQuestSelect::kNewMark, 1, false },
        { 1, 3, 0, cQuestSelect::kNoMark, 0, false },
        { 1, 0, 2, cQuestSelect::kClearedMark, 1, false }, // cleared wins over new
        { 1, 5, 2, cQuestSelect::kClearedMark, 0, false },
    };
    ProgressData& data = GetProgressRecord().data;
    for (int k = 0; k < 6; ++k) {
        const EntryCase& c = cases[k];
        // Stores the opposite of the expected new flag, so the check below passes only if building
        // the entries really writes it.
        data.quests[10 + k] = { c.clearCount, 1 - c.newFlag, c.playCount, c.unlocked };
    }
    cQuestSelect screen;
    screen.BuildEntries();
    for (int k = 0; k < 6; ++k) {
        const EntryCase& c = cases[k];
        const QuestEntry& entry = screen.entries[10 + k];
        EXPECT_EQ(entry.mark, c.mark) << k;
        EXPECT_EQ(data.quests[10 + k].newFlag, c.newFlag) << k;
        if (c.locked) {
            EXPECT_STREQ(entry.title, kLocked) << k;
            EXPECT_STREQ(entry.conditionText, "") << k;
            EXPECT_STREQ(entry.rewardText, "") << k;
            EXPECT_STREQ(entry.countText, "") << k;
        } else {
            EXPECT_STREQ(entry.title, g_questTable[10 + k].title) << k;
            EXPECT_STREQ(entry.conditionText, "勝利条件：\nターゲットの撃破") << k;
        }
    }
    EXPECT_STREQ(screen.entries[12].rewardText, "１３００Ｇ");
    // Entry 13 is case 3, with three plays and no clear; the counts appear in full-width digits.
    EXPECT_STREQ(screen.entries[13].countText, "クエストプレイ数３\nクエストクリア数０");
}

TEST_F(QuestSelectTest, OpensOnThePageAndRowOfTheCurrentQuestOnceTheWindowIsIn)
{
    Unlock();
    // Index 27 splits into page 2 and row 7, which the checks below expect.
    GetProgressRecord().data.questIndex = 27;
    GetProgressRecord().data.quests[25].clearCount = 1;
    Open();
    EXPECT_EQ(frame, opened + 16) << "the window slides in for 15 frames";
    EXPECT_EQ(board->row, 7);
    ExpectPage(2);
    ExpectHighlight(7);
    ExpectDetail(27);
    EXPECT_TRUE(Shows(board->detailTexts[0]));
    EXPECT_TRUE(board->cursor.shown);
    EXPECT_TRUE(board->cursor.IsAnimating()) << "the cursor pulses";
    EXPECT_EQ(SlotX(board->window.spriteSlot), 140.0f) << "centred";
    EXPECT_EQ(SlotY(board->window.spriteSlot), 30.0f);
    EXPECT_EQ(Slot(board->dimLayer.spriteSlot).alpha, 128);
    EXPECT_TRUE(board->marks[5].shown) << "quest 25 is cleared";
    EXPECT_EQ(board->marks[5].texture, GetTextureManager().Find("sys/questclear.png"));
    EXPECT_TRUE(board->marks[0].shown) << "quest 20 was never played";
    EXPECT_EQ(board->marks[0].texture, GetTextureManager().Find("sys/questnew.png"));
}

TEST_F(QuestSelectTest, UpAndDownWrapWithinThePageAndTheDetailFollows)
{
    // With the current quest at 0, Up from row 0 wraps to row 9, the one locked here, so the empty
    // detail is met as well.
    Unlock({ 9 });
    Open();
    Tap(kKeyUp);
    EXPECT_EQ(board->row, 9);
    EXPECT_EQ(SeCount(kCursorSe), 1);
    ExpectDetail(9);
    EXPECT_EQ(Text(board->detailTexts[1]), "") << "a locked quest shows no detail";
    Tap(kKeyDown);
    EXPECT_EQ(board->row, 0);
    EXPECT_EQ(SeCount(kCursorSe), 2);
    ExpectDetail(0);
    // The row changes at once but the cursor takes some frames to get there, and the highlight
    // check compares its position.
    ASSERT_TRUE(FramesUntil([this] { return !board->cursor.busy; }));
    ExpectHighlight(0);
    EXPECT_EQ(board->page, 0);
}

// Left on page 1: the buttons glide out to the left, then come in from the right with
// page 4; Right on page 4 goes back to page 1.
TEST_F(QuestSelectTest, PagesWrapWithTheButtonsSlidingInTheDirectionOfTheTurn)
{
    Unlock();
    Open();
    // Moves off row 0 first, so that a turn which reset the row would show.
    Tap(kKeyDown);
    const float home = board->buttonHomes[0][0];
    Frame({ kKeyLeft });
    EXPECT_EQ(board->state, 2);
    // Page and page number change as the turn begins, while the row texts are hidden until the new
    // page has come in.
    EXPECT_EQ(board->page, 3);
    EXPECT_EQ(board->pageNumber.value, 4);
    EXPECT_FALSE(Shows(board->titleTexts[0]));
    EXPECT_FALSE(board->rowNumbers[0].shown);
    Frame();
    Frame(); // a glide's first step stays at its start
    EXPECT_LT(SlotX(board->buttons[0].spriteSlot), home) << "gliding out to the left";
    EXPECT_LT(Slot(board->buttons[0].spriteSlot).alpha, 255);
    ASSERT_TRUE(FramesUntil([this] { return board->state == 3; }));
    EXPECT_EQ(board->buttons[0].alphaByte, 0);
    Frame();
    Frame();
    EXPECT_GT(SlotX(board->buttons[0].spriteSlot), home) << "coming in from the right";
    ASSERT_TRUE(FramesUntil([this] { return board->state == 1; }));
    EXPECT_EQ(SlotX(board->buttons[0].spriteSlot), home);
    EXPECT_EQ(board->buttons[0].alphaByte, 255);
    ExpectPage(3);
    EXPECT_EQ(board->row, 1) << "the row stays";
    ExpectHighlight(1);
    ExpectDetail(31);

    Frame({ kKeyRight });
    Frame();
    Frame();
    EXPECT_GT(SlotX(board->buttons[0].spriteSlot), home) << "gliding out to the right";
    ASSERT_TRUE(FramesUntil([this] { return board->state == 1; }));
    ExpectPage(0);
    // One sound for Down and one for each of the two page turns.
    EXPECT_EQ(SeCount(kCursorSe), 3);
}

TEST_F(QuestSelectTest, ZOnALockedQuestIsRefused)
{
    Unlock({ 0 });
    Open();
    Tap(kKeyZ);
    EXPECT_EQ(board->state, 1);
    EXPECT_EQ(SeCount(kRefusalSe), 1);
    EXPECT_EQ(SeCount(kConfirmSe), 0);
    EXPECT_FALSE(GetSystemMessage()->window.shown);
}

// With and without the board's images: a missing image counts as 0 x 0 and the board runs
// the same.
class QuestAcceptTest : public QuestSelectTest, public testing::WithParamInterface<bool> {
protected:
    // The names are added in the constructor because the framework runs it before any SetUp.
    QuestAcceptTest()
    {
        if (!GetParam())
            for (const char* name : { "sys/questwindow.png", "sys/questbutton.png", "sys/questcursor.png",
                     "sys/questnew.png", "sys/questclear.png" })
                missingImages.push_back(name);
    }
};

TEST_P(QuestAcceptTest, YesChoosesTheQuestCountsItsPlayAndCloses)
{
    Unlock();
    GetProgressRecord().data.questIndex = 12;
    GetProgressRecord().data.quests[12].playCount = 4;
    Open();
    EXPECT_EQ(frame, opened + 16);
    // Index 12 is row 2 of page 1.
    ASSERT_EQ(board->page * 10 + board->row, 12);
    Accept(true);
    EXPECT_EQ(SeCount(kConfirmSe), 2) << "the board's Z, then the menu's";
    EXPECT_EQ(board->state, 6);
    // Result and play count are already final here, while the board still has to close.
    EXPECT_EQ(board->result, 12);
    EXPECT_EQ(GetProgressRecord().data.quests[12].playCount, 5);
    EXPECT_EQ(GetProgressRecord().data.quests[12].newFlag, 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(GetSystemMessage()->IsBusy()) << "the question closes";
    const int closing = frame;
    ASSERT_TRUE(FramesUntil([] { return closed; }));
    EXPECT_EQ(frame, closing + 17) << "closing, then 15 frames of the window sliding out";
    EXPECT_EQ(board->dimLayer.alphaByte, 0);
    EXPECT_FALSE(board->cursor.shown);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutImages, QuestAcceptTest, testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "Images" : "MissingImages"); });

TEST_F(QuestSelectTest, NoToTheQuestionBrowsesOnWithTheSamePageAndRow)
{
    Unlock();
    GetProgressRecord().data.questIndex = 33;
    Open();
    Accept(false);
    EXPECT_EQ(board->state, 1);
    EXPECT_EQ(board->page, 3);
    EXPECT_EQ(board->row, 3);
    EXPECT_EQ(board->result, -1);
    EXPECT_EQ(GetProgressRecord().data.quests[33].playCount, 0);
    // Lets the question finish closing before the next key, which then shows that the board takes
    // input again.
    ASSERT_TRUE(FramesUntil([] { return !GetSystemMessage()->IsBusy(); }));
    Tap(kKeyDown);
    EXPECT_EQ(board->row, 4);
}

TEST_F(QuestSelectTest, XCancelsWithNoQuestAndOnlyTheNewFlagsRewritten)
{
    Unlock();
    ProgressData& data = GetProgressRecord().data;
    // Quest 3 has been played, so its flag must drop to 0, while the untouched quest 4 must get 1.
    // The play count has to stay at 2, as a cancel counts no play.
    data.quests[3].playCount = 2;
    data.quests[3].newFlag = 1; // stale: the board rewrites it
    Open();
    Tap(kKeyX);
    EXPECT_EQ(board->state, 7);
    EXPECT_EQ(SeCount(kCancelSe), 1);
    ASSERT_TRUE(FramesUntil([] { return closed; }));
    EXPECT_EQ(board->result, -1);
    EXPECT_EQ(data.quests[3].playCount, 2);
    EXPECT_EQ(data.quests[3].newFlag, 0);
    EXPECT_EQ(data.quests[4].newFlag, 1);
}

} // namespace
