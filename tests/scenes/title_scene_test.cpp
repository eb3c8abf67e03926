/*
 * Drives the title screen's task frame by frame with scripted key presses and checks the scene's
 * states, sprites, sounds and the task that follows it. The helpers build on one another:
 * StartTitle puts the task in slot 1 and runs frame 0, StartBrowsing goes on to the list of
 * entries, Choose confirms an entry, and Ask goes on to the quit question. The counter `frame`
 * holds the number of the frame about to run, so after a call to Frame() the frame just run is
 * `frame - 1`. The timing checks rest on that convention.
 */
#include "graphics/camera.h"
#include "graphics/sprite_slot.h"
#include "scenes/save_load.h"
#include "scenes/scene_tasks.h"
#include "scenes/title_scene.h"
#include "screen_fixture.h"
#include "ui/select_menu.h"
#include "world/progress_record.h"

#include <string>
#include <vector>

namespace {

using namespace scenetest;

// Frame numbers counted from the title task's first call in frame 0: the fade from black
// started there is first seen idle in frame 32, the music starts in the next frame and the
// menu takes its first step in the one after.
constexpr int kTitleFadeIdle = 32;
// Comes to 33, and kFirstMenuFrame to 34, the first frame in which a key can reach the menu.
constexpr int kTitleMusic = kTitleFadeIdle + 1;
constexpr int kFirstMenuFrame = kTitleMusic + 1;
// After Z on the prompt: it blinks out in 37 updates, then the entries slide in over 15
// frames; the cursors come on the frame after the entries were last seen at rest.
constexpr int kEntriesAfterStart = 37;
// 37 + 16 = 53: the fifteen frames of the slide and the one after it. With Z pressed in frame 34,
// the cursors come in frame 87.
constexpr int kCursorsAfterStart = kEntriesAfterStart + 16;
// After Z on an entry: it blinks for 22 updates.
constexpr int kActionAfterConfirm = 22;

// The accessors look the scene up in slot 1 anew at every call, so they need StartTitle to have
// run and the title task to be still alive.
class TitleTest : public SceneFixture {
protected:
    std::vector<Member> Images() const override { return ScreenImages(); }

    // The title task in slot 1 (slot 0 taken, as after the logo), set up in frame 0.
    void StartTitle()
    {
        // Fills slot 0 so that the title lands in slot 1, where Title() looks for it. Deleting it
        // afterwards frees slot 0 again, and the new game test expects the game task there.
        placeholder = CreateTask(0, nullptr);
        ASSERT_EQ(CreateTask(1, TitleTask), &TaskSlot(1));
        DeleteTask(placeholder);
        // An amount no new game has, so that the 100 found after set-up proves that the title
        // reset the progress record.
        GetProgressRecord().status.gold = 777;
        // Counting restarts here, which makes the title's first call frame 0 as the constants
        // above assume.
        frame = 0;
        Frame();
        ASSERT_NE(Title(), nullptr);
    }

    // From set-up to browsing the entries: Z on the prompt as soon as the menu runs.
    void StartBrowsing()
    {
        StartTitle();
        // Stops with the counter at 34 and that frame still to run, so the Z below is pressed in
        // frame 34 itself and `start` holds 34.
        ASSERT_TRUE(FramesUntil([this] { return frame == kFirstMenuFrame; }));
        start = frame;
        Frame({ kKeyZ });
        ASSERT_TRUE(FramesUntil([this] { return Title()->menuState == 3; }));
        // The state changes in frame start + 53, and the counter has moved one past it by the time
        // the change is seen: 34 + 53 + 1 = 88.
        ASSERT_EQ(frame, start + kCursorsAfterStart + 1);
    }

    // Waits until cursor B has been at rest for a frame, so that Z is taken.
    void SettleCursor()
    {
        // Looked at between frames: once the flag is clear here, the coming frame finds the cursor
        // at rest and accepts Z.
        ASSERT_TRUE(FramesUntil([this] { return !Title()->layers[cTitleScene::kCursorBLayer].busy; }));
    }

    // Moves the cursor to `entry` with Down taps, waits, then confirms it with Z.
    void Choose(int entry)
    {
        // Relies on the list wrapping: from load (1), quit (2) takes one tap and new game (0)
        // takes two, 1 to 2 to 0. An entry outside 0 to 2 would loop for ever.
        while (Title()->cursor != entry)
            Tap(kKeyDown);
        SettleCursor();
        Frame({ kKeyZ });
        ASSERT_EQ(Title()->menuState, 4);
        // The number of the frame that took Z, one less than the counter. The delays after a
        // confirmation are measured from it.
        confirmed = frame - 1;
    }

    static cTitleScene* Title() { return SceneIn<cTitleScene>(1); }
    const cCharLayer& Layer(int index) { return Title()->layers[index]; }
    float X(const cObj2D& o) { return SlotX(o.spriteSlot); }
    float Y(const cObj2D& o) { return SlotY(o.spriteSlot); }
    // Masks off the alpha byte, so a sprite's fade does not disturb a comparison of colours. The
    // first vertex stands for the whole quad.
    std::uint32_t Colour(const cObj2D& o) { return Slot(o.spriteSlot).quad()->vertices[0].color & 0xFFFFFF; }

    // The task slot running `callback`, or -1.
    static int SlotOf(TaskCallback callback)
    {
        // Gives the lowest slot when several run the same callback.
        for (int i = 0; i < kTaskSlotCount; ++i)
            if (GetTaskPool()->slots[i].callback == callback)
                return i;
        return -1;
    }

    // Used inside StartTitle alone; once that has deleted the task, the pointer must not be
    // followed.
    TaskRecord* placeholder = nullptr;
    // The frame in which Z was pressed on the prompt.
    int start = 0;
    // The frame in which Choose pressed Z on an entry.
    int confirmed = 0;
};

TEST_F(TitleTest, SetUpLaysOutTheScreenAndStartsANewGame)
{
    StartTitle();
    const cTitleScene& t = *Title();
    struct Expected {
        int layer;
        float x, y;
        int shown;
    };
    // Positions follow from the image sizes on a screen 1280 wide and 720 high: the logo is at
    // (1280 - 640) / 2 = 320 and 200 / 2 - 50 = 50, the prompt at (1280 - 400) / 2 = 440 and 720 -
    // 120 - 40 = 560. `shown` is 1 for a visible sprite and 2 for a hidden one, whose position is
    // not compared.
    const Expected layers[] = {
        { cTitleScene::kLogoLayer, 320, 50, 1 }, // centred, half its height less 50 from the top
        { cTitleScene::kPromptLayer, 440, 560, 1 }, // its bottom 120 above the screen's
        { cTitleScene::kFirstEntryLayer, 0, 0, 2 },
        { cTitleScene::kCursorBLayer, 0, 0, 2 },
    };
    for (const Expected& e : layers) {
        const cCharLayer& layer = t.layers[e.layer];
        ASSERT_TRUE(layer.HasSprite()) << e.layer;
        EXPECT_EQ(Slot(layer.spriteSlot).shown, e.shown) << e.layer;
        // A layer's priority grows with its index, so reordering the layer constants also changes
        // which sprite covers which.
        EXPECT_EQ(Slot(layer.spriteSlot).priority, cTitleScene::kLayerPriority + e.layer);
        EXPECT_EQ(Slot(layer.spriteSlot).blendMode, kBlendAlpha);
        if (e.shown == 1) {
            EXPECT_EQ(X(layer), e.x) << e.layer;
            EXPECT_EQ(Y(layer), e.y) << e.layer;
        }
    }
    EXPECT_TRUE(t.layers[cTitleScene::kPromptLayer].IsAnimating());
    EXPECT_EQ(Slot(t.background.spriteSlot).priority, cTitleScene::kBackgroundPriority);
    EXPECT_EQ(Slot(t.mask.spriteSlot).priority, cTitleScene::kMaskPriority);
    EXPECT_EQ(Y(t.mask), 180.0f);
    EXPECT_EQ(Slot(t.mask.spriteSlot).quad()->vertices[0].color & 0xFFFFFF, 0x61D8FFu);
    EXPECT_TRUE(t.mask.IsAnimating());
    EXPECT_EQ(t.device, gm().device);
    EXPECT_NE(t.spark.registration, nullptr);
    EXPECT_NE(t.smoke.registration, nullptr);
    EXPECT_EQ(t.spark.texture, GetTextureManager().Find("sys/spark.bmp"));
    const Camera& camera = GetCameras()[1];
    EXPECT_FLOAT_EQ(camera.eye.z, -22.999992f) << "two units behind the rig, looking along +z";
    EXPECT_FLOAT_EQ(camera.lookAt.y, 51.0f);
    // StartTitle had put 777 here; 100 is what a new game starts with.
    EXPECT_EQ(GetProgressRecord().status.gold, 100);
    EXPECT_EQ(t.cursor, cTitleScene::kLoad);
}

TEST_F(TitleTest, MusicStartsOnTheFrameAfterTheFadeHasEnded)
{
    StartTitle();
    // Runs frames 1 to 32 and stops before frame 33. The state is 1 after frame 31 and becomes 2
    // after frame 32, which sees the fade idle, while the music has yet to start.
    for (; frame < kTitleMusic;) {
        Frame();
        ASSERT_EQ(Title()->state, frame - 1 < kTitleFadeIdle ? 1 : 2) << "after frame " << frame - 1;
        ASSERT_EQ(PlayingBgm(kTitleBgm), nullptr);
    }
    Frame();
    EXPECT_EQ(Title()->state, 3);
    EXPECT_NE(PlayingBgm(kTitleBgm), nullptr);
}

TEST_F(TitleTest, PromptWaitsForZAndXDoesNothing)
{
    StartTitle();
    ASSERT_TRUE(FramesUntil([this] { return frame == kFirstMenuFrame; }));
    // Thirty presses of X must neither move the menu nor sound, which leaves the Z afterwards as
    // the one cause of the change.
    for (int i = 0; i < 30; ++i)
        Tap(kKeyX);
    EXPECT_EQ(Title()->menuState, 0);
    EXPECT_EQ(SeCount(kConfirmSe), 0);
    Frame({ kKeyZ });
    EXPECT_EQ(Title()->menuState, 1);
    EXPECT_EQ(SeCount(kConfirmSe), 1);
}

TEST_F(TitleTest, EntriesSlideInAfterThePromptAndTheCursorStartsOnLoad)
{
    StartTitle();
    ASSERT_TRUE(FramesUntil([this] { return frame == kFirstMenuFrame; }));
    start = frame;
    Frame({ kKeyZ });
    // Frames up to start + 36 have run at this point, so the state is still 1. The single Frame()
    // below runs start + 37 and brings in the entries.
    ASSERT_TRUE(FramesUntil([this] { return frame == start + kEntriesAfterStart; }));
    EXPECT_EQ(Title()->menuState, 1);
    EXPECT_EQ(Slot(Layer(cTitleScene::kPromptLayer).spriteSlot).shown, 2) << "the prompt hid itself";
    Frame();
    ASSERT_EQ(Title()->menuState, 2);
    const int left[] = { 520, 540, 560 }; // each centred on its own width
    for (int i = 0; i < 3; ++i) {
        const cCharLayer& entry = Layer(cTitleScene::kFirstEntryLayer + i);
        EXPECT_EQ(Slot(entry.spriteSlot).shown, 1);
        // Checks just the direction of the slide, not its curve; the resting place is checked
        // exactly once the cursors have come.
        EXPECT_LT(X(entry), left[i]) << "sliding from 50 pixels to the left";
        EXPECT_EQ(Y(entry), 460.0f + 60 * i);
    }
    ASSERT_TRUE(FramesUntil([this] { return frame == start + kCursorsAfterStart; }));
    EXPECT_EQ(Title()->menuState, 2);
    Frame();
    ASSERT_EQ(Title()->menuState, 3);
    for (int i = 0; i < 3; ++i) {
        const cCharLayer& entry = Layer(cTitleScene::kFirstEntryLayer + i);
        EXPECT_EQ(X(entry), left[i]);
        EXPECT_EQ(Slot(entry.spriteSlot).alpha, 255);
        EXPECT_EQ(Colour(entry), i == 1 ? 0x00FF00u : 0x808080u) << i;
    }
    // Both cursors stand 70 pixels left of the load entry at 540, 520, which gives x = 470. Cursor
    // A hangs 40 lower, at y = 560.
    EXPECT_EQ(X(Layer(cTitleScene::kCursorALayer)), 540.0f - 70);
    EXPECT_EQ(Y(Layer(cTitleScene::kCursorALayer)), 520.0f + 40);
    EXPECT_EQ(X(Layer(cTitleScene::kCursorBLayer)), 540.0f - 70);
    EXPECT_EQ(Y(Layer(cTitleScene::kCursorBLayer)), 520.0f);
    EXPECT_TRUE(Layer(cTitleScene::kCursorALayer).IsAnimating());
}

TEST_F(TitleTest, UpAndDownWrapWithTheCursorSound)
{
    StartBrowsing();
    struct Step {
        int key;
        int cursor;
    };
    // Starting from load (1), the second Up wraps from 0 to 2 and the first Down wraps back from 2
    // to 0.
    const Step steps[] = { { kKeyUp, 0 }, { kKeyUp, 2 }, { kKeyDown, 0 }, { kKeyDown, 1 }, { kKeyDown, 2 } };
    int sounds = 0;
    for (const Step& s : steps) {
        Tap(s.key);
        EXPECT_EQ(Title()->cursor, s.cursor);
        EXPECT_EQ(SeCount(kCursorSe), ++sounds);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(
                Colour(Layer(cTitleScene::kFirstEntryLayer + i)), i == s.cursor ? 0x00FF00u : 0x808080u);
    }
    // Cursor B glides after a move, so its position can be compared with the entry's only when it
    // has come to rest.
    SettleCursor();
    const cCharLayer& quit = Layer(cTitleScene::kFirstEntryLayer + 2);
    EXPECT_EQ(X(Layer(cTitleScene::kCursorBLayer)), quit.position[0] - 70);
    EXPECT_EQ(Y(Layer(cTitleScene::kCursorBLayer)), quit.position[1]);
    for (int i = 0; i < 10; ++i)
        Tap(kKeyX);
    EXPECT_EQ(Title()->menuState, 3);
    EXPECT_EQ(Title()->cursor, 2);
}

TEST_F(TitleTest, HoldingDownMovesOnTheFirstFrameThenAfter20FramesEvery5)
{
    StartBrowsing();
    std::vector<int> moves;
    // Covers held frames 0 to 30. With three entries a single step always changes the cursor, so
    // comparing it before and after a frame misses no move.
    for (int held = 0; held < 31; ++held) {
        const int before = Title()->cursor;
        Frame({ kKeyDown });
        if (Title()->cursor != before)
            moves.push_back(held);
    }
    EXPECT_EQ(moves, (std::vector<int> { 0, 20, 25, 30 }));
}

// Z some frames after a move: cursor B glides for 10 frames, and Z is taken only when it
// was at rest in the previous frame's step.
class TitleConfirmDelayTest : public TitleTest, public ::testing::WithParamInterface<int> { };

TEST_P(TitleConfirmDelayTest, ZIsTakenOnlyOnceCursorBWasAtRestThePreviousFrame)
{
    StartBrowsing();
    const int delay = GetParam();
    Frame({ kKeyUp });
    ASSERT_EQ(Title()->cursor, cTitleScene::kNewGame);
    // Runs delay - 1 frames without keys, so that Z falls exactly `delay` frames after Up.
    for (int i = 1; i < delay; ++i)
        Frame();
    Frame({ kKeyZ });
    const bool taken = delay >= 11;
    EXPECT_EQ(Title()->menuState, taken ? 4 : 3);
    // The prompt's own Z has already sounded once, hence 1 when this press is refused and 2 when
    // it is taken.
    EXPECT_EQ(SeCount(kConfirmSe), taken ? 2 : 1);
}

// 10 is the last delay refused and 11 the first accepted; the others lie on both sides of that
// edge.
INSTANTIATE_TEST_SUITE_P(FramesAfterTheMove, TitleConfirmDelayTest, ::testing::Values(1, 9, 10, 11, 12));

// The move is handled before the confirmation, and cursor B was at rest the frame before, so quit
// is chosen and not load. One frame later the same Z would be refused.
TEST_F(TitleTest, ZOnTheFrameOfAMoveConfirmsTheNewEntry)
{
    StartBrowsing();
    Frame({ kKeyDown, kKeyZ });
    EXPECT_EQ(Title()->cursor, 2);
    EXPECT_EQ(Title()->menuState, 4);
    EXPECT_TRUE(Layer(cTitleScene::kFirstEntryLayer + 2).IsAnimating()) << "the chosen entry blinks";
}

TEST_F(TitleTest, LoadOpensTheSaveScreenInLoadModeAndACancelReturnsToTheEntries)
{
    StartBrowsing();
    Choose(cTitleScene::kLoad);
    ASSERT_TRUE(FramesUntil([this] { return frame == confirmed + kActionAfterConfirm; }));
    EXPECT_EQ(Title()->menuState, 4);
    Frame();
    EXPECT_EQ(Title()->menuState, 7);
    // The state changes one frame before the save screen is made, so code that polls in state 7
    // must allow for a null pointer.
    EXPECT_EQ(Title()->saveLoad, nullptr);
    Frame();
    ASSERT_NE(Title()->saveLoad, nullptr);
    EXPECT_EQ(Title()->saveLoad->mode, cSaveLoad::kLoadMode);
    EXPECT_EQ(Title()->menuStep, 1);
    ASSERT_TRUE(FramesUntil([this] { return Title()->saveLoad->state == 1; }));
    Tap(kKeyX);
    ASSERT_TRUE(FramesUntil([this] { return Title()->menuState != 7; }));
    EXPECT_EQ(Title()->menuState, 3);
    EXPECT_EQ(Title()->saveLoad, nullptr);
    // The step counter must be back at 0, since the next screen opened from the menu begins with
    // that step.
    EXPECT_EQ(Title()->menuStep, 0);
    EXPECT_EQ(Title()->nextTask, nullptr);
    EXPECT_EQ(GetProgressRecord().status.gold, 100) << "still a new game";
    EXPECT_EQ(Title()->cursor, cTitleScene::kLoad);
    Tap(kKeyUp);
    EXPECT_EQ(Title()->cursor, cTitleScene::kNewGame);
}

TEST_F(TitleTest, ALoadedSlotFadesOutToTheGame)
{
    SaveSlotFile file;
    file.header = { 0, 0, 30, 12, 1, 6, 2025 };
    file.status.gold = 4242;
    file.data.quests[0].unlocked = 1;
    ASSERT_TRUE(WriteSlotFile(3, file));
    StartBrowsing();
    Choose(cTitleScene::kLoad);
    // Tests the pointer first because it is still null in the first frame of state 7.
    ASSERT_TRUE(FramesUntil([this] { return Title()->saveLoad && Title()->saveLoad->state == 1; }));
    // Rows count from 0 and slot files from 1, so file 3 is row 2.
    EXPECT_EQ(Title()->saveLoad->row, 2) << "on the newest slot";
    Tap(kKeyZ);
    Answer(true, [this] { return Title()->saveLoad->questionMenu; });
    ASSERT_TRUE(FramesUntil([this] { return Title()->menuState != 7; }));
    EXPECT_EQ(Title()->menuState, 5);
    EXPECT_EQ(Title()->nextTask, &GameTask);
    EXPECT_EQ(Title()->saveLoad, nullptr);
    EXPECT_TRUE(GetFadeOverlay().IsBusy());
    const ProgressRecord& record = GetProgressRecord();
    EXPECT_EQ(record.status.gold, 4242);
    EXPECT_EQ(record.data.quests[0].unlocked, 1);
    EXPECT_EQ(record.data.loadedFlag, 1);
    ASSERT_TRUE(FramesUntil([] { return SlotOf(TitleTask) == -1; }));
    EXPECT_NE(SlotOf(GameTask), -1);
}

// With and without the title's images: a missing image leaves an untextured sprite, and
// the new game follows with the same timing.
class TitleNewGameTest : public TitleTest, public ::testing::WithParamInterface<bool> {
protected:
    // Done in the constructor because gtest calls SetUp after it, so the list is complete by then.
    TitleNewGameTest()
    {
        if (!GetParam())
            for (const char* name : kTitleLayerImages)
                missingImages.push_back(name);
    }
};

TEST_P(TitleNewGameTest, FadesToBlackFadesTheMusicAndStartsTheGameTask)
{
    StartBrowsing();
    Choose(cTitleScene::kNewGame);
    // The frame in which the blink has ended and the fade begins. The fade is seen idle 32 frames
    // later, as at the start of the title, and the game task takes over one frame after that.
    const int action = confirmed + kActionAfterConfirm;
    ASSERT_TRUE(FramesUntil([&] { return frame == action; }));
    EXPECT_EQ(Title()->menuState, 4);
    Frame();
    EXPECT_EQ(Title()->menuState, 5);
    EXPECT_EQ(Title()->nextTask, &GameTask);
    EXPECT_TRUE(GetFadeOverlay().IsBusy());
    EXPECT_NE(PlayingBgm(kTitleBgm), nullptr);
    Frame();
    EXPECT_EQ(Title()->menuState, 6);
    EXPECT_EQ(GetSoundManager().CurrentBgm(), -1) << "the music fades out";
    ASSERT_TRUE(FramesUntil([&] { return frame == action + 32; }));
    EXPECT_EQ(Title()->state, 3);
    Frame();
    EXPECT_EQ(Title()->state, 4);
    // The screen must be fully covered before the title goes, or the change of scene would show.
    EXPECT_EQ(GetFadeOverlay().sprite.alphaByte, 255);
    EXPECT_EQ(SlotOf(GameTask), -1);
    Frame();
    EXPECT_EQ(SlotOf(TitleTask), -1) << "the title has ended";
    EXPECT_EQ(SlotOf(GameTask), 0) << "in the first free of slots 0-3";
    EXPECT_EQ(TaskSlot(0).flag, kTaskLiveFlag | 0);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutImages, TitleNewGameTest, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "Images" : "MissingImages"); });

class TitleQuitTest : public TitleTest {
protected:
    // Through the quit entry to the question, with its menu open and ready.
    void Ask()
    {
        StartBrowsing();
        Choose(cTitleScene::kQuit);
        ASSERT_TRUE(FramesUntil([this] { return Title()->menuState == 8; }));
        // State 8 is set in frame confirmed + 22, and the counter already stands one further.
        ASSERT_EQ(frame, confirmed + kActionAfterConfirm + 1);
        const cSystemMessage* message = GetSystemMessage();
        EXPECT_EQ(message->window.offset[1], -50.0f);
        EXPECT_EQ(Title()->questionMenu, nullptr) << "no menu while the message opens";
        ASSERT_TRUE(FramesUntil([this] { return Title()->questionMenu != nullptr; }));
        EXPECT_FALSE(message->IsBusy());
        const cSelectMenu& menu = *Title()->questionMenu;
        ASSERT_EQ(menu.count, 2);
        EXPECT_STREQ(menu.items[0], "はい");
        EXPECT_STREQ(menu.items[1], "いいえ");
        EXPECT_EQ(menu.entries[0].offset[1], 230.0f);
        // Waits for the menu to be ready and its first entry to be fully faded in, so that the key
        // below reaches a menu that listens.
        ASSERT_TRUE(FramesUntil([this] {
            const cSelectMenu& menu = *Title()->questionMenu;
            return menu.state == cSelectMenu::kReady && menu.entries[0].alphaByte == 255
                && !menu.entries[0].busy;
        }));
        Tap(kKeyZ); // the first key only shows the menu's cursor
        ASSERT_EQ(Title()->questionMenu->state, cSelectMenu::kSelect);
    }
};

TEST_F(TitleQuitTest, YesFadesOutToTheQuitTask)
{
    Ask();
    Tap(kKeyZ);
    ASSERT_TRUE(FramesUntil([this] { return Title()->menuState != 8; }));
    EXPECT_EQ(Title()->menuState, 5);
    EXPECT_EQ(Title()->nextTask, &QuitTask);
    EXPECT_EQ(Title()->questionMenu, nullptr);
    EXPECT_EQ(Title()->menuStep, 0);
    // Title() must not be used after this wait, since its task is gone; the checks below go
    // through the globals.
    ASSERT_TRUE(FramesUntil([] { return SlotOf(TitleTask) == -1; }));
    EXPECT_TRUE(GetSystemMessage()->window.shown) << "the question stays on screen under the fade";
    const int quit = SlotOf(QuitTask);
    ASSERT_NE(quit, -1);
    Frame();
    EXPECT_EQ(GetSoundManager().CurrentBgm(), -1);
    EXPECT_NE(GetTaskScene(&TaskSlot(quit)), nullptr);
    for (int i = 0; i < 50; ++i)
        Frame();
    EXPECT_EQ(SlotOf(QuitTask), quit) << "the quit task never ends by itself";
}

TEST_F(TitleQuitTest, NoClosesTheQuestionAndReturnsToTheEntries)
{
    Ask();
    Tap(kKeyX); // cancelling chooses the last entry, no
    ASSERT_TRUE(FramesUntil([this] { return Title()->menuState != 8; }));
    // An intermediate state that lasts while the message closes. The entries take keys again only
    // in state 3, after the message is idle.
    EXPECT_EQ(Title()->menuState, 9);
    EXPECT_EQ(Title()->nextTask, nullptr);
    EXPECT_TRUE(GetSystemMessage()->IsBusy()) << "closing";
    ASSERT_TRUE(FramesUntil([this] { return Title()->menuState == 3; }));
    EXPECT_FALSE(GetSystemMessage()->IsBusy());
    EXPECT_EQ(Title()->cursor, cTitleScene::kQuit);
    Tap(kKeyDown);
    // Down from quit (2) wraps to new game (0), which shows that the list is live again.
    EXPECT_EQ(Title()->cursor, cTitleScene::kNewGame);
    EXPECT_NE(PlayingBgm(kTitleBgm), nullptr);
}

} // namespace
