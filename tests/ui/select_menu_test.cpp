/*
 * Drives a select menu one frame at a time with chosen keys and checks where its sprites stand,
 * which entry is chosen, which sounds play and when Update reports the end. A menu slides in,
 * waits in kReady for a first key, takes moves and answers in kSelect, plays the answer out in
 * kLeave and ends in kDone; Update returns true in a single frame, when the answer is over. Tests
 * call Open to step through the slide-in themselves, or OpenActive to begin in kSelect. The
 * fixture owns the menu and deletes it before the base fixture is torn down.
 */
#include "ui/anm_scripts.h"
#include "ui/select_menu.h"
#include "window_fixture.h"

#include <string>
#include <vector>

namespace {

using plat::input::kKeyDown;
using plat::input::kKeyUp;
using plat::input::kKeyX;
using plat::input::kKeyZ;
using uitest::Member;

const std::string kMove = "se/se_kagemusica_system27.ogg";
const std::string kConfirm = "se/se_kagemusica_system23.ogg";
const std::string kCancel = "se/se_kagemusica_system18.ogg";

constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kGrey = 0xFF808080u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Frames of the slide-in after which the first key is taken.
constexpr int kSlideInFrames = 16;

class SelectMenuTest : public uitest::WindowFixture {
protected:
    std::vector<Member> Images() const override
    {
        using graphicstest::SolidPng;
        // The column is laid out from the size of the active image, 420 x 60, while the entries
        // themselves are 400 wide; changing either size shifts the expected positions below.
        return { { "sys/SelectButton.png", SolidPng(400, 50, 0xFFFFFFFF) },
            { "sys/SelectActiveButton.png", SolidPng(420, 60, 0xFFFFFFFF) } };
    }
    void TearDown() override
    {
        // The pointer is null here after the test that deletes its menu itself.
        DeleteSelectMenu(menu);
        menu = nullptr;
        WindowFixture::TearDown();
    }

    // A menu of these items placed as every owner places it, opened.
    void Open(const std::vector<const char*>& items)
    {
        // Several tests open one menu after another in a loop, so the previous one is deleted
        // first; on the first call the pointer is still null.
        DeleteSelectMenu(menu);
        menu = new cSelectMenu;
        for (const char* item : items)
            menu->AddItem(item);
        menu->SetPosition(0.0f, 230.0f, 0.0f, 1.0f);
        menu->Open();
    }

    // One frame with exactly these keys down; Update's result.
    bool Frame(std::initializer_list<int> keys = {})
    {
        Keys(keys);
        return menu->Update();
    }

    // Opened, slid in and activated with a key that does nothing else.
    void OpenActive(const std::vector<const char*>& items)
    {
        Open(items);
        for (int i = 0; i < kSlideInFrames; ++i)
            Frame();
        // This key only brings up the cursor. The frame without keys after it releases Up, so that
        // a test can press any key next and have it count as a new press.
        Frame({ kKeyUp });
        Frame();
        // An ASSERT in a helper returns from the helper alone; the calling test goes on after a
        // failure here.
        ASSERT_EQ(menu->state, cSelectMenu::kSelect);
        // Empties the sound record so that a test reads just the sounds it causes.
        TakeSounds();
    }

    // Frames without keys until the glide of the cursor is over.
    void Settle(int frames = 11)
    {
        // The glide takes ten frames, and a confirm in the tenth frame after the move is still
        // refused; the default of 11 puts the next key past that.
        for (int i = 0; i < frames; ++i)
            Frame();
    }

    // Frames until Update reports the end; the frame count, or -1.
    int FramesUntilFinished(int limit = 200)
    {
        // The first frame stepped here counts as 1, so the frame of the answer itself is not
        // included. The limit stops the loop when a menu does not end.
        for (int frame = 1; frame <= limit; ++frame) {
            if (Frame())
                return frame;
        }
        return -1;
    }

    // Reads the first character's glyph only, so the label must have a glyph in cell 0.
    std::uint32_t LabelColor(int i) const
    {
        return Slot(menu->labels[i].cells[0].glyphLayer.spriteSlot).quad()->vertices[0].color;
    }

    cSelectMenu* menu = nullptr;
};

TEST_F(SelectMenuTest, EntriesStandCentredInAColumnBelowTheMiddle)
{
    Open({ "はい", "いいえ" });
    // x = 640 - 420 / 2; y = 360 - 50 - 60 / 2 - 2 * 70 / 2, then 230 lower.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SpriteSlot& entry = Slot(menu->entries[i].spriteSlot);
        EXPECT_FLOAT_EQ(SlotX(menu->entries[i].spriteSlot), 430.0f);
        EXPECT_FLOAT_EQ(SlotY(menu->entries[i].spriteSlot), 440.0f + 70.0f * i);
        EXPECT_EQ(entry.priority, 12100 + i);
        EXPECT_EQ(entry.quad()->vertices[0].color, kGrey);
        // The entry keeps its own 400 pixels although it stands where a 420-pixel one would be
        // centred.
        EXPECT_EQ(entry.width, 400.0f);
        EXPECT_EQ(entry.shown, 2);
        EXPECT_EQ(Slot(menu->labels[i].cells[0].glyphLayer.spriteSlot).priority, 12110 + i);
    }
    // The label is centred as if every character were 25 pixels wide: "はい" is 50.
    EXPECT_FLOAT_EQ(CellX(menu->labels[0], 0), 430.0f + 210.0f - 25.0f);
    EXPECT_FLOAT_EQ(CellY(menu->labels[0], 0), 440.0f + 13.0f);
    // Three characters count as 75 pixels, and the half is cut to a whole number: 37, not 37.5.
    EXPECT_FLOAT_EQ(CellX(menu->labels[1], 0), 430.0f + 210.0f - 37.0f);
    const SpriteSlot& cursor = Slot(menu->cursor.spriteSlot);
    // 12106 lies above the five possible entries, 12100 to 12104, and below the labels, which
    // start at 12110.
    EXPECT_EQ(cursor.priority, 12106);
    EXPECT_EQ(cursor.quad()->vertices[0].color, 0xFF53DF53u);
    EXPECT_EQ(cursor.shown, 2);
    EXPECT_FLOAT_EQ(SlotY(menu->cursor.spriteSlot), 440.0f);
}

TEST_F(SelectMenuTest, EntriesSlideInWhileFadingAndOnlyThenTakeTheFirstKey)
{
    Open({ "はい", "いいえ" });
    std::vector<float> xs;
    std::vector<int> alphas;
    for (int frame = 1; frame <= kSlideInFrames; ++frame) {
        // Z goes down in every other frame: keys during the slide-in do nothing.
        Frame(frame % 2 ? std::initializer_list<int> { kKeyZ } : std::initializer_list<int> {});
        xs.push_back(SlotX(menu->entries[1].spriteSlot));
        alphas.push_back(menu->entries[1].alphaByte);
    }
    EXPECT_EQ(menu->state, cSelectMenu::kReady);
    // The entries start 50 pixels left of their place: 430 - 50 = 380.
    EXPECT_FLOAT_EQ(xs.front(), 380.0f);
    // Alpha is 0 in frame 1 and gains 17 a frame, so frame 16 reaches 15 x 17 = 255 together with
    // the end of the move.
    EXPECT_EQ(alphas.front(), 0);
    EXPECT_EQ(alphas[1], 17);
    EXPECT_FLOAT_EQ(xs[1], 380.0f) << "a move's first step is its start";
    EXPECT_GT(xs[2], xs[1]);
    EXPECT_FLOAT_EQ(xs.back(), 430.0f);
    EXPECT_EQ(alphas.back(), 255);
    EXPECT_EQ(ShownCells(menu->labels[0]), 0);
    Frame();
    EXPECT_EQ(ShownCells(menu->labels[0]), 2) << "labels show once the entries have arrived";
    EXPECT_EQ(LabelColor(0), kWhite);
    EXPECT_EQ(menu->state, cSelectMenu::kReady);
}

TEST_F(SelectMenuTest, TheFirstKeyOnlyShowsTheCursorOnEntryZero)
{
    // In kSelect these keys would move or answer. In kReady all four do the same: they are used up
    // by showing the cursor, so Down does not reach entry 1 and X does not cancel.
    for (int key : { kKeyUp, kKeyDown, kKeyZ, kKeyX }) {
        SCOPED_TRACE(key);
        Open({ "はい", "いいえ", "かも" });
        for (int i = 0; i < kSlideInFrames; ++i)
            Frame();
        EXPECT_EQ(menu->state, cSelectMenu::kReady);
        Frame({ key });
        EXPECT_EQ(menu->state, cSelectMenu::kSelect);
        EXPECT_EQ(menu->chosen, 0);
        EXPECT_EQ(Slot(menu->cursor.spriteSlot).shown, 1);
        EXPECT_EQ(menu->cursor.scriptStart, AnmPulse64);
        EXPECT_EQ(LabelColor(0), kGreen);
        // The other labels stay white until the first move; after it, the label left behind is
        // grey.
        EXPECT_EQ(LabelColor(1), kWhite);
        EXPECT_TRUE(TakeSounds().empty());
    }
}

TEST_F(SelectMenuTest, UpAndDownWrapAroundAndPlayTheMoveSound)
{
    struct Step {
        int key;
        int chosen;
    };
    OpenActive({ "はい", "いいえ" });
    // Two entries are enough to wrap at both ends: Down from 1 gives 0, and Up from 0 gives 1. The
    // presses come two frames apart, so a move, unlike a confirm, does not wait for the glide.
    for (const Step& step :
        { Step { kKeyDown, 1 }, Step { kKeyDown, 0 }, Step { kKeyUp, 1 }, Step { kKeyUp, 0 } }) {
        Frame({ step.key });
        // The release makes the next press of the same key a new one instead of a held one.
        Frame();
        EXPECT_EQ(menu->chosen, step.chosen);
        EXPECT_EQ(TakeSounds(), std::vector<std::string> { kMove });
        EXPECT_EQ(LabelColor(step.chosen), kGreen);
        EXPECT_EQ(LabelColor(1 - step.chosen), kGrey);
    }
    // chosen changes with the key but the cursor sprite follows later, so its place can be checked
    // only after the glide.
    Settle();
    EXPECT_FLOAT_EQ(SlotY(menu->cursor.spriteSlot), 440.0f);
}

TEST_F(SelectMenuTest, HoldingDownRepeatsAfterTwentyFramesThenEveryFive)
{
    // Holding for 31 frames gives four steps, so five entries keep the last step from wrapping to
    // 0.
    OpenActive({ "あ", "い", "う", "え", "お" });
    std::vector<int> stepFrames;
    std::vector<int> soundFrames;
    int previous = menu->chosen;
    for (int frame = 0; frame <= 30; ++frame) {
        Frame({ kKeyDown });
        if (menu->chosen != previous)
            stepFrames.push_back(frame);
        if (!TakeSounds().empty())
            soundFrames.push_back(frame);
        previous = menu->chosen;
    }
    EXPECT_EQ(stepFrames, (std::vector<int> { 0, 20, 25, 30 }));
    EXPECT_EQ(soundFrames, stepFrames);
    EXPECT_EQ(menu->chosen, 4);
}

TEST_F(SelectMenuTest, TheCursorGlidesForTenFramesAndConfirmWaitsForTheGlide)
{
    struct Case {
        int framesAfterMove;
        bool confirmed;
    };
    // With the Down press as frame 0, framesAfterMove is the frame of the Z press. A press in
    // frame 10 is dropped, not remembered; one in frame 11 is taken.
    for (const Case& c : { Case { 1, false }, Case { 10, false }, Case { 11, true } }) {
        SCOPED_TRACE(c.framesAfterMove);
        OpenActive({ "はい", "いいえ" });
        Frame({ kKeyDown });
        std::vector<float> ys;
        for (int i = 1; i < c.framesAfterMove; ++i) {
            Frame();
            ys.push_back(SlotY(menu->cursor.spriteSlot));
        }
        Frame({ kKeyZ });
        EXPECT_EQ(menu->state == cSelectMenu::kLeave, c.confirmed);
        if (c.framesAfterMove == 11) {
            // ys holds the ten frames without keys. The way is one row, from 440 to 440 + 70 =
            // 510.
            EXPECT_FLOAT_EQ(ys.front(), 440.0f) << "the glide's first point is its start";
            EXPECT_GT(ys[1], 440.0f);
            EXPECT_LT(ys[1], 510.0f);
            EXPECT_FLOAT_EQ(ys.back(), 510.0f);
        }
    }
}

TEST_F(SelectMenuTest, ConfirmAndCancelChooseAndFinishOnce)
{
    struct Case {
        int moveDown; // entries moved before the answer
        int key;
        int chosen;
        std::string sound;
    };
    const Case cases[] = {
        { 0, kKeyZ, 0, kConfirm },
        { 1, kKeyZ, 1, kConfirm },
        { 0, kKeyX, 2, kCancel }, // cancel chooses the last entry
        { 1, kKeyX, 2, kCancel },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveDown * 10 + c.key);
        OpenActive({ "はい", "いいえ", "かも" });
        for (int i = 0; i < c.moveDown; ++i) {
            Frame({ kKeyDown });
            Settle();
        }
        // The moves have played their own sounds, which must not be mixed with the answer's.
        TakeSounds();
        // The frame of the answer returns false; the count further down starts with the frame
        // after it.
        EXPECT_FALSE(Frame({ c.key }));
        // A cancel moves both chosen and the cursor to the last entry within this frame, without a
        // glide: entry 2 stands at 405 + 140 = 545.
        EXPECT_EQ(menu->chosen, c.chosen);
        EXPECT_EQ(TakeSounds(), std::vector<std::string> { c.sound });
        // Three entries stand from y = 360 - 50 - 30 - 105, 230 lower.
        EXPECT_FLOAT_EQ(SlotY(menu->cursor.spriteSlot), 405.0f + 70.0f * c.chosen);
        EXPECT_EQ(LabelColor(c.chosen), kGreen);
        // The others leave over 15 frames, then 22 frames of rest, then the chosen one fades
        // over 15 frames.
        EXPECT_EQ(FramesUntilFinished(), 54);
        EXPECT_EQ(menu->state, cSelectMenu::kDone);
        EXPECT_EQ(menu->chosen, c.chosen);
        EXPECT_EQ(menu->cursor.alphaByte, 0);
        EXPECT_EQ(menu->entries[c.chosen].alphaByte, 0);
        EXPECT_EQ(FramesUntilFinished(30), -1) << "true only once";
    }
}

TEST_F(SelectMenuTest, TheOthersLeaveAtOnceAndTheChosenOneStays)
{
    OpenActive({ "はい", "いいえ" });
    Frame({ kKeyZ });
    Frame();
    EXPECT_EQ(ShownCells(menu->labels[1]), 0);
    EXPECT_EQ(ShownCells(menu->labels[0]), 2);
    // Together with the frame above this makes 16, the length of the slide-in. Entry 1 ends where
    // it came from, 50 pixels to the left at alpha 0.
    for (int i = 0; i < 15; ++i)
        Frame();
    EXPECT_FLOAT_EQ(SlotX(menu->entries[1].spriteSlot), 380.0f);
    EXPECT_EQ(menu->entries[1].alphaByte, 0);
    EXPECT_FLOAT_EQ(SlotX(menu->entries[0].spriteSlot), 430.0f);
    EXPECT_EQ(menu->entries[0].alphaByte, 255);
}

TEST_F(SelectMenuTest, AOneItemMenuFinishesNormally)
{
    OpenActive({ "はい" });
    Frame({ kKeyZ });
    // With no other entry the rest starts at once: 22 frames, then the fade.
    EXPECT_EQ(FramesUntilFinished(), 39);
    EXPECT_EQ(menu->chosen, 0);
}

TEST_F(SelectMenuTest, AMenuWithoutItemsEndsAtTheFirstAnswer)
{
    struct Case {
        int key;
        int chosen;
        std::string sound;
    };
    // Cancel picks count - 1, which is -1 without items, so an owner has to check chosen before
    // using it as an index.
    for (const Case& c : { Case { kKeyZ, 0, kConfirm }, Case { kKeyX, -1, kCancel } }) {
        SCOPED_TRACE(c.chosen);
        Open({});
        Frame();
        // The first Z is spent on entering kSelect: no answer and no sound.
        EXPECT_FALSE(Frame({ kKeyZ }));
        EXPECT_EQ(menu->state, cSelectMenu::kSelect);
        // With no entries there is nothing to wrap over, so chosen stays 0 and no move sound
        // plays. These frames also release Z, so that the next Z is a new press.
        EXPECT_FALSE(Frame({ kKeyUp }));
        EXPECT_FALSE(Frame({ kKeyDown }));
        EXPECT_EQ(menu->chosen, 0);
        EXPECT_TRUE(TakeSounds().empty());
        // Nothing is left to animate, so Update reports the end in the very frame of the answer,
        // and the next call returns false again.
        EXPECT_TRUE(Frame({ c.key }));
        EXPECT_EQ(menu->chosen, c.chosen);
        EXPECT_EQ(TakeSounds(), std::vector<std::string> { c.sound });
        EXPECT_FALSE(Frame());
    }
}

TEST_F(SelectMenuTest, TheMouseDoesNotChoose)
{
    OpenActive({ "はい", "いいえ" });
    SystemContext& context = GetSystemContext();
    // Entry 1 covers x 430 to 830 and y 510 to 560, so this point lies inside it.
    context.cursorX = 640;
    context.cursorY = 530; // over entry 1
    for (int i = 0; i < 30; ++i) {
        // Toggling the bit gives a new press in every other frame instead of one long hold.
        context.mouse.buttons[0] = i % 2 ? plat::input::kDownBit : 0;
        Frame();
    }
    // The context is shared, so the mouse is put back before the test ends.
    context.mouse.buttons[0] = 0;
    context.cursorX = context.cursorY = 0;
    EXPECT_EQ(menu->state, cSelectMenu::kSelect);
    EXPECT_EQ(menu->chosen, 0);
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(SelectMenuTest, MoreThanFiveItemsAreRefused)
{
    // The sixth item is dropped without an error, and the menu works on with the first five.
    Open({ "あ", "い", "う", "え", "お", "か" });
    EXPECT_EQ(menu->count, 5);
}

TEST_F(SelectMenuTest, DeletingTheMenuLeavesTheButtonImagesLoadedAndUnused)
{
    Open({ "はい", "いいえ" });
    TextureHandle* normal = menu->normalTexture;
    ASSERT_NE(normal, nullptr);
    const int slot = normal->slot;
    // Both entries draw the same loaded image, one use each.
    EXPECT_EQ(UseCount(slot), 2);
    // Handle and slot were taken before this call. The texture manager keeps the image at a use
    // count of 0, so Find returns the same handle and the next menu need not load it again.
    DeleteSelectMenu(menu);
    menu = nullptr;
    EXPECT_EQ(UseCount(slot), 0);
    EXPECT_EQ(GetTextureManager().Find("sys/SelectButton.png"), normal);
}

} // namespace
