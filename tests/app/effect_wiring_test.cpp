#include "app/entry.h"
#include "app/frame_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/window_keys.h"
#include "core/system_context.h"
#include "platform/os/window.h"
#include "support/temp_dir.h"
#include "world/effect_list.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The main window on SDL's dummy video driver, with a private instance lock; no devices.
class EffectWiring : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VALNERIA_LOCK_PATH", (lockDir / "lock").c_str(), 1);
        GetWindowMode() = WindowMode {};
        GetSystemContext() = SystemContext {};
        plat::ResetMessageQueue();
        ASSERT_EQ(CreateMainWindow(), 0);
        GetEffectList().Clear();
    }
    void TearDown() override
    {
        ShutdownGame();
        ReleaseMainWindow();
        ReleaseInstanceLock();
        plat::ResetMessageQueue();
        plat::ShutdownWindowSystem();
        unsetenv("VALNERIA_LOCK_PATH");
    }

    static void Frame()
    {
        UpdateSystem(
            plat::input::KeyboardState {}, plat::input::MouseState {}, plat::input::JoystickState {});
    }

    testsupport::TempDir lockDir;
};

TEST_F(EffectWiring, EverySystemUpdateStepsTheEffectsOnceAndShutdownClearsThem)
{
    // A type without set-up lives one step; a power-up 31.
    SpawnEffect(11, { 0, 0, 0, 1 });
    SpawnEffect(kEffectPowerUp, { 0, 0, 0, 1 });
    Frame();
    ASSERT_EQ(GetEffectList().Entries().size(), 1u);
    for (int i = 0; i < 29; ++i)
        Frame();
    EXPECT_EQ(GetEffectList().Entries().size(), 1u);
    Frame();
    EXPECT_TRUE(GetEffectList().Entries().empty());
    SpawnEffect(kEffectSpark, { 0, 0, 0, 1 });
    ShutdownGame();
    EXPECT_TRUE(GetEffectList().Entries().empty());
}

} // namespace
