/*
 * Runs the logo, title, quit and game tasks through the real task pool and frame update, and
 * checks their timing, their hand-over and what they release. Most tests create a task in a chosen
 * slot, step frames and then read the pool, the fade overlay and the sprite slots. For shutdown, a
 * probe task in a later slot records what the tasks before it have left, since the pool is gone
 * once ShutdownTasks returns. Slot positions therefore matter, and so does the order in which
 * tasks are created.
 */
#include "graphics/sprite_slot.h"
#include "platform/os/window.h"
#include "scene_fixture.h"
#include "scenes/game_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/quit_scene.h"
#include "scenes/scene_tasks.h"
#include "scenes/title_scene.h"
#include "world/progress_record.h"

#include <array>
#include <string>

namespace {

using namespace scenetest;

// Frame numbers of the logo, counted from its task's first call in frame 0. A 30-frame
// fade started in a frame is stepped after the tasks of that frame and is first seen idle
// 32 frames later; the hold checks its counter before counting up, so it ends on its
// 122nd frame.
constexpr int kLogoFadeInIdle = 32; // state 1 -> 2
// Comes to frame 154; the three constants below follow as 155, 187 and 188.
constexpr int kLogoHoldEnd = kLogoFadeInIdle + 122; // state 2 -> 3
constexpr int kLogoFadeOutStart = kLogoHoldEnd + 1; // state 3 -> 4
constexpr int kLogoFadeOutIdle = kLogoFadeOutStart + 32; // state 4 -> 5
constexpr int kLogoEnd = kLogoFadeOutIdle + 1; // Update true; the title task starts

// The state after a given frame before kLogoEnd: 1 up to frame 31, 2 from 32 to 153, 3 after frame
// 154 only, 4 from 155 to 186, then 5. State 3 lasts one frame, which is why it is tested with an
// equality.
int LogoStateAfter(int frame)
{
    if (frame < kLogoFadeInIdle)
        return 1;
    if (frame < kLogoHoldEnd)
        return 2;
    if (frame == kLogoHoldEnd)
        return 3;
    if (frame < kLogoFadeOutIdle)
        return 4;
    return 5;
}

// Counts the whole pool, including sprites of the overlay and the message, so the tests compare
// two counts and do not rely on an absolute one.
int UsedSprites()
{
    int n = 0;
    for (const SpriteSlot& s : g_graphicsManager.spriteSlots)
        n += s.used ? 1 : 0;
    return n;
}

class SceneTaskTest : public SceneFixture { };

// With and without "sys/logo.png": a missing image leaves an untextured sprite centred as
// a 0 x 0 one, and the logo keeps its timing.
class LogoTest : public SceneFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Set in the constructor so that the list is ready before SetUp runs.
    LogoTest()
    {
        if (!GetParam())
            missingImages = { "sys/logo.png" };
    }
};

TEST_P(LogoTest, FadesInHoldsFadesOutAndHandsOverToTheTitleInSlotOneOnListOne)
{
    ASSERT_EQ(CreateTask(3, LogoTask), &TaskSlot(0));
    Frame();
    const cLogoScene* logo = SceneIn<cLogoScene>(0);
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(logo->logo.HasSprite());
    const SpriteSlot& sprite = gm().spriteSlots[logo->logo.spriteSlot];
    // On the 1280 x 720 screen the 400 x 200 image sits at (1280 - 400) / 2 = 440 and (720 - 200)
    // / 2 = 260; a 0 x 0 one sits at the centre itself, 640 and 360.
    EXPECT_EQ(SlotX(logo->logo.spriteSlot), GetParam() ? 440.0f : 640.0f);
    EXPECT_EQ(SlotY(logo->logo.spriteSlot), GetParam() ? 260.0f : 360.0f);
    EXPECT_EQ(sprite.priority, cLogoScene::kPriority);
    EXPECT_EQ(sprite.blendMode, kBlendAlpha);
    EXPECT_EQ(sprite.shown, 1);
    // One of 30 steps is 255 / 30 = 8.5, and 255 - 8.5 = 246.5 is read as 247.
    EXPECT_EQ(GetFadeOverlay().sprite.alphaByte, 247) << "one step of the fade from black";

    for (int f = 1; f < kLogoEnd; ++f) {
        Frame();
        ASSERT_EQ(SceneIn<cLogoScene>(0), logo);
        ASSERT_EQ(logo->state, LogoStateAfter(f)) << "after frame " << f;
        if (f == kLogoFadeInIdle) {
            EXPECT_EQ(GetFadeOverlay().sprite.alphaByte, 0);
        }
        if (f == kLogoFadeOutIdle) {
            EXPECT_EQ(GetFadeOverlay().sprite.alphaByte, 255);
        }
    }
    // This is frame kLogoEnd. The title is created while the logo still holds slot 0, so it gets
    // slot 1 even though slot 0 is free by the end of the frame.
    Frame();
    EXPECT_EQ(TaskSlot(0).flag, 0) << "the logo's task is gone";
    // The flag joins the live bit with the number of the task's list.
    EXPECT_EQ(TaskSlot(1).flag, kTaskLiveFlag | 1);
    EXPECT_EQ(TaskSlot(1).callback, &TitleTask);
    EXPECT_EQ(GetTaskScene(&TaskSlot(1)), nullptr) << "list 1 has run already in this frame";
    EXPECT_EQ(GetTaskTotal(), 1);

    Frame();
    const cTitleScene* title = SceneIn<cTitleScene>(1);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->state, 1);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutImage, LogoTest, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "Image" : "MissingImage"); });

TEST_F(SceneTaskTest, LogoReleasesItsSpriteAndTexture)
{
    CreateTask(3, LogoTask);
    Frame();
    ASSERT_NE(GetTextureManager().Find("sys/logo.png"), nullptr);
    const int withLogo = UsedSprites();
    // Stops right after the frame that ends the logo. The title task exists by then but has not
    // been called, so it has no sprites yet and the count drops by exactly the logo's one.
    ASSERT_TRUE(FramesUntil([] { return TaskSlot(0).flag == 0; }));
    EXPECT_EQ(GetTextureManager().Find("sys/logo.png"), nullptr);
    EXPECT_EQ(UsedSprites(), withLogo - 1);
}

// What the shutdown pass leaves for a task that runs after the other tasks' slots.
struct ShutdownProbe {
    // The defaults are values a real snapshot would not give, so a probe that was not called
    // stands out.
    bool called = false;
    std::array<std::uint8_t, kTaskSlotCount> slotFlags {};
    std::int64_t total = -1;
    std::int32_t gold = -1;
    int sprites = -1;
};
// Global because a task callback receives nothing but its record. Tests clear it just before
// ShutdownTasks.
ShutdownProbe g_probe;

// Idles until the quit request, then takes its snapshot before deleting itself. It therefore
// counts itself: a total of 1 means that no other task is left.
std::uint8_t ProbeTask(TaskRecord* record)
{
    if (GetTaskQuitRequest(record) == 0)
        return 0;
    g_probe = { true, {}, GetTaskTotal(), GetProgressRecord().status.gold, UsedSprites() };
    for (int i = 0; i < kTaskSlotCount; ++i)
        g_probe.slotFlags[static_cast<std::size_t>(i)] = GetTaskPool()->slots[i].flag;
    DeleteTask(record);
    return 0;
}

TEST_F(SceneTaskTest, ShutdownDuringTheLogoSetsTheTitleUpOnceAndDestroysIt)
{
    CreateTask(3, LogoTask); // slot 0
    // The filler keeps the probe out of slot 1. Once it is deleted, the title takes slot 1 and is
    // reached in the shutdown pass after the logo in slot 0 and before the probe in slot 2.
    TaskRecord* filler = CreateTask(2, ProbeTask); // slot 1, freed for the title
    CreateTask(2, ProbeTask); // slot 2
    DeleteTask(filler);
    // Fifty frames end within the logo's hold, which runs from frame 32 to 153.
    for (int f = 0; f < 50; ++f)
        Frame();
    ASSERT_EQ(TaskSlot(1).flag, 0) << "no title before the logo has ended";
    const int withoutLogo = UsedSprites() - 1;
    // A marker: only a title that was really set up replaces it with a new game's 100.
    GetProgressRecord().status.gold = 777;
    g_probe = {};

    // The quit request makes the logo end early and create the title, which the same pass then
    // sets up and destroys.
    ShutdownTasks();
    ASSERT_TRUE(g_probe.called);
    EXPECT_EQ(g_probe.slotFlags[1], 0) << "the title's last call has destroyed it";
    EXPECT_EQ(g_probe.total, 1) << "only the probe is left: the title started nothing";
    EXPECT_EQ(g_probe.gold, 100) << "the title was set up: a new game";
    EXPECT_EQ(g_probe.sprites, withoutLogo) << "every sprite of the logo and the title released";
    EXPECT_EQ(GetTextureManager().Find("sys/titlebg.png"), nullptr);
    EXPECT_EQ(GetTaskPool(), nullptr);
}

int g_destroyMessages = 0;

// Counts the destroy messages and passes each message on to the default handling.
std::intptr_t CountingProc(plat::Window* window, plat::Message message, std::uintptr_t w, std::intptr_t l)
{
    if (message == plat::Message::Destroy)
        ++g_destroyMessages;
    return plat::DefWindowProc(window, message, w, l);
}

TEST_F(SceneTaskTest, QuitTaskStopsTheMusicAndDestroysTheWindowOnItsFirstCallAndNeverEnds)
{
    plat::Window* window = plat::CreateWindow("quit", 0, 0, 64, 64, CountingProc);
    ASSERT_NE(window, nullptr);
    GetSystemContext().window = window;
    g_destroyMessages = 0;
    PlayTitleBgm();
    ASSERT_NE(PlayingBgm(kTitleBgm), nullptr);

    TaskRecord* quit = CreateTask(0, QuitTask);
    Frame();
    EXPECT_EQ(PlayingBgm(kTitleBgm), nullptr);
    EXPECT_EQ(GetSoundManager().CurrentBgm(), -1);
    EXPECT_EQ(g_destroyMessages, 1);
    EXPECT_FALSE(plat::IsWindow(window));
    const cQuitScene* scene = static_cast<cQuitScene*>(GetTaskScene(quit));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->state, 3) << "no music plays any more";

    // Further calls must neither end the task nor destroy the window a second time.
    for (int f = 0; f < 100; ++f)
        Frame();
    EXPECT_EQ(GetTaskScene(quit), scene);
    EXPECT_EQ(quit->callback, &QuitTask);
    EXPECT_EQ(g_destroyMessages, 1);

    // The quit task does not end by itself, so the pool is shut down here. The context's pointer
    // is cleared before the window object is released, so it never points to a released one.
    ShutdownTasks();
    GetSystemContext().window = nullptr;
    plat::ReleaseWindow(window);
}

TEST_F(SceneTaskTest, QuitSceneWaitsWhileMusicPlays)
{
    // The scene is updated directly, without QuitTask, so the music goes on until the test stops
    // it. State 2 is the wait, and Update returns false on both sides of it.
    PlayTitleBgm();
    cQuitScene scene;
    EXPECT_FALSE(scene.Update());
    EXPECT_EQ(scene.state, 2);
    StopBgm();
    EXPECT_FALSE(scene.Update());
    EXPECT_EQ(scene.state, 3);
}

TEST_F(SceneTaskTest, GameTaskFadesInFromBlackAndRunsUntilTheQuitRequest)
{
    // Brings the overlay to full black first, so that the 247 below can only come from the game's
    // own fade in. The three updates let this one-frame fade finish.
    GetFadeOverlay().StartFade(255.0f, 1, 0xFF000000u);
    for (int f = 0; f < 3; ++f)
        GetFadeOverlay().Update();
    const int withoutGame = UsedSprites();
    TaskRecord* game = CreateTask(0, GameTask); // slot 0
    CreateTask(1, ProbeTask); // slot 1, called after the game at shutdown
    Frame();
    const cGameScene* scene = static_cast<cGameScene*>(GetTaskScene(game));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->state, 3) << "state 2 passes on the first frame";
    EXPECT_TRUE(GetFadeOverlay().IsBusy());
    EXPECT_EQ(GetFadeOverlay().sprite.alphaByte, 247);
    for (int f = 0; f < 100; ++f)
        Frame();
    EXPECT_EQ(GetTaskScene(game), scene);
    EXPECT_EQ(scene->state, 3);
    // Without this the release check at the end would also pass for a game scene that made no
    // sprites.
    ASSERT_GT(UsedSprites(), withoutGame) << "the field scene's sky and windows";
    g_probe = {};

    // The quit request ends the game task at once: its scene destroyed with every sprite of
    // the field scene, the task deleted, no successor started.
    ShutdownTasks();
    ASSERT_TRUE(g_probe.called);
    EXPECT_EQ(g_probe.slotFlags[0], 0) << "the game's task is gone";
    EXPECT_EQ(g_probe.total, 1) << "only the probe is left";
    EXPECT_EQ(g_probe.sprites, withoutGame) << "every sprite of the game scene released";
}

// A task that does nothing until its quit request ends it.
std::uint8_t WaitingTask(TaskRecord* record)
{
    if (GetTaskQuitRequest(record) != 0)
        DeleteTask(record);
    return 0;
}

TEST_F(SceneTaskTest, TheGameHandsOverToTheTaskItIsLeftWithAndToNoneWithout)
{
    // Occupies slot 0, so that a successor must land in slot 1.
    ASSERT_NE(CreateTask(0, WaitingTask), nullptr);
    {
        // The scene's destructor is what starts a successor, so each scene gets a block of its own
        // and the checks come after the closing brace.
        cGameScene scene;
    }
    EXPECT_EQ(GetTaskTotal(), 1) << "no successor set, none started";
    {
        cGameScene scene;
        scene.nextTask = WaitingTask;
    }
    // Both waiting tasks are still live here; the shutdown in TearDown sends the quit request that
    // ends them.
    EXPECT_EQ(TaskSlot(1).callback, &WaitingTask) << "in the first free slot";
    EXPECT_EQ(GetTaskTotal(), 2) << "once";
}

} // namespace
