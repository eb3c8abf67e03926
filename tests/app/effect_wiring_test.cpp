/*
 * Checks that each UpdateSystem call advances the effect list by exactly one step and that
 * ShutdownGame empties it, by counting the entries left after a known number of frames.
 */
#include "app/frame_loop.h"
#include "app/shutdown.h"
#include "core/system_context.h"
#include "world/effect_list.h"

#include <gtest/gtest.h>

namespace {

// The system update and shutdown without a window or devices.
class EffectWiring : public testing::Test {
protected:
    void SetUp() override
    {
        GetSystemContext() = SystemContext {};
        GetEffectList().Clear();
    }
    // Shutdown runs a second time here after the test's own call, so it has to bear being
    // repeated.
    void TearDown() override { ShutdownGame(); }

    static void Frame()
    {
        UpdateSystem(
            plat::input::KeyboardState {}, plat::input::MouseState {}, plat::input::JoystickState {});
    }
};

TEST_F(EffectWiring, EverySystemUpdateStepsTheEffectsOnceAndShutdownClearsThem)
{
    // A type without set-up lives one step; a power-up 31.
    SpawnEffect(11, { 0, 0, 0, 1 });
    SpawnEffect(kEffectPowerUp, { 0, 0, 0, 1 });
    Frame();
    ASSERT_EQ(GetEffectList().Entries().size(), 1u);
    // With the frame above this makes 30 steps, one short of the power-up's 31.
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
