#include "app/entry.h"
#include "app/frame_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "core/input_devices.h"
#include "core/system_context.h"
#include "core/task.h"
#include "graphics/graphics_manager.h"
#include "graphics/sprite_ops.h"
#include "platform/os/window.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// A private instance lock for the program's start-up in this process.
class SpineTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VALNERIA_LOCK_PATH", (lockDir / "lock").c_str(), 1);
        GetSystemContext() = SystemContext {};
        plat::ResetMessageQueue();
    }
    void TearDown() override
    {
        plat::ResetMessageQueue();
        unsetenv("VALNERIA_LOCK_PATH");
    }

    testsupport::TempDir lockDir;
};

// Without a sound device the program shows that one message, runs no frame, releases what
// it had started and ends with code 0.
TEST_F(SpineTest, ASoundDeviceFailureShowsItsMessageRunsNoFrameAndExitsWithZero)
{
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    GetFrameClock() = FrameClock {};
    testing::internal::CaptureStderr();
    const int exitCode = WinMain();
    const std::string printed = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    EXPECT_EQ(exitCode, 0);
    const std::string caption = reinterpret_cast<const char*>(u8"エラー: ");
    const std::string expected
        = caption + reinterpret_cast<const char*>(u8"「DirectSoundの初期化に失敗しました。」\n");
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    EXPECT_EQ(printed.find(caption), printed.rfind(caption)) << "exactly one box";
    // Every frame ends in the limiter, which reads the clock; so does the first frame mark.
    EXPECT_EQ(GetFrameClock().period, 1.0f) << "the devices were being started";
    EXPECT_EQ(GetFrameClock().now, 0u) << "no frame";
    EXPECT_EQ(GetFrameClock().mark, 0u);
    EXPECT_EQ(GetTaskPool(), nullptr) << "no scene was started";
    EXPECT_EQ(g_graphicsManager.device, nullptr) << "the graphics device is released";
    EXPECT_EQ(GetSoundDevice().GetDevice(), nullptr);
    EXPECT_EQ(GetMainWindow(), nullptr);
}

// What a task finds in its last call, at shutdown.
struct LastCall {
    bool called = false;
    size_t effectChannels = 99;
    size_t musicChannels = 99;
    int32_t playedOn = 99;
    bool spriteUsed = false;
    bool graphicsDevice = false;
    bool inputDevices = false;
};
LastCall g_lastCall;
int g_probeSprite = -1;

std::uint8_t ProbeTask(TaskRecord* record)
{
    if (GetTaskQuitRequest(record) == 0)
        return 0;
    g_lastCall = { true, GetSoundManager().SeChannels().size(), GetSoundManager().BgmChannels().size(),
        PlaySe("se/Hit.ogg"), g_graphicsManager.spriteSlots[g_probeSprite].used != 0,
        g_graphicsManager.device != nullptr, GetInputDevices().input != nullptr };
    DeleteTask(record);
    return 0;
}

// The sound channels go before the tasks end, so that the scenes' last calls find empty
// channel lists; sprites and devices go after them.
TEST_F(SpineTest, ShutdownDeletesTheSoundChannelsBeforeTheTasksEndAndReleasesTheRestAfter)
{
    ASSERT_EQ(CreateMainWindow(), 0);
    testing::internal::CaptureStderr(); // no archive here: the start-up loads report it
    ASSERT_EQ(InitGame(), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(GetSoundManager().SeChannels().size(), 30u);
    g_probeSprite = CreateSpriteQuad(FindFreeSpriteSlot(), 0, 0, 8, 8, -1);
    ASSERT_GE(g_probeSprite, 0);
    ASSERT_NE(CreateTask(0, ProbeTask), nullptr);
    g_lastCall = {};

    ShutdownGame();
    ASSERT_TRUE(g_lastCall.called);
    EXPECT_EQ(g_lastCall.effectChannels, 0u);
    EXPECT_EQ(g_lastCall.musicChannels, 0u);
    EXPECT_EQ(g_lastCall.playedOn, -1);
    EXPECT_TRUE(g_lastCall.spriteUsed);
    EXPECT_TRUE(g_lastCall.graphicsDevice);
    EXPECT_TRUE(g_lastCall.inputDevices);
    EXPECT_EQ(g_graphicsManager.spriteSlots[g_probeSprite].used, 0);
    EXPECT_EQ(g_graphicsManager.device, nullptr);
    EXPECT_EQ(GetInputDevices().input, nullptr);
    EXPECT_EQ(GetTaskPool(), nullptr);

    ReleaseMainWindow();
    ReleaseInstanceLock();
    plat::ShutdownWindowSystem();
}

} // namespace
