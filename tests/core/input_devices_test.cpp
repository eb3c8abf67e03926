/*
 * Checks the life of the input devices: creation needs both a keyboard and a mouse, activation and
 * polling decide when each is acquired again, and release empties the handles and makes polling
 * fail. The last test checks that the registered cleanup runs at process exit, which takes a child
 * process to observe.
 */
#include "core/input_devices_fixture.h"

#include <cstdlib>

namespace {

using namespace inputtest;

TEST_F(InputDevicesTest, CreationFailsWithoutKeyboardOrMouse)
{
    struct Case {
        const char* name;
        bool keyboardFails;
        bool mouseFails;
        bool created;
    };
    const Case cases[] = {
        { "both", false, false, true },
        { "no keyboard", true, false, false },
        { "no mouse", false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written for each case, so a failure set by the previous case does not
        // carry over.
        SetDeviceCreationFails(DeviceKind::Keyboard, c.keyboardFails);
        SetDeviceCreationFails(DeviceKind::Mouse, c.mouseFails);
        EXPECT_EQ(CreateInputDevices(), c.created);
        ReleaseInputDevices();
    }
}

TEST_F(InputDevicesTest, InactiveMouseIsReacquiredOnlyOnceTheWindowIsActive)
{
    ASSERT_TRUE(CreateInputDevices());
    auto& devices = GetInputDevices();
    HandleInputDevicesActivate(false);
    EXPECT_FALSE(devices.keyboard->isAcquired());
    EXPECT_FALSE(devices.mouse->isAcquired());
    EXPECT_EQ(devices.windowActive, 0);

    ASSERT_TRUE(PollInput()); // the focus never left, so the keyboard comes back; the mouse waits
    EXPECT_TRUE(devices.keyboard->isAcquired());
    EXPECT_FALSE(devices.mouse->isAcquired());

    HandleInputDevicesActivate(true);
    EXPECT_EQ(devices.windowActive, 1);
    EXPECT_TRUE(devices.mouse->isAcquired());
}

TEST_F(InputDevicesTest, ReleaseTwiceIsHarmlessAndStopsPolling)
{
    ASSERT_TRUE(CreateInputDevices());
    ReleaseInputDevices();
    ReleaseInputDevices();
    const auto& devices = GetInputDevices();
    EXPECT_FALSE(devices.input);
    EXPECT_FALSE(devices.keyboard);
    EXPECT_FALSE(devices.mouse);
    EXPECT_FALSE(devices.joystick);
    EXPECT_FALSE(PollInput());
    HandleInputDevicesActivate(true); // before the input system exists: nothing happens
    EXPECT_EQ(devices.windowActive, 0);
}

// The child's exit code carries the verdict: 0 when the input handle is already empty, 1 when it
// is still set.
void ExitWithReleaseResult()
{
    std::_Exit(GetInputDevices().input ? 1 : 0);
}

TEST(InputDevicesCleanupTest, ReleaseRunsAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers run in reverse order of registration, so the cleanup, registered last, has run
    // before ExitWithReleaseResult looks. Code 2 means the devices could not be created.
    EXPECT_EXIT(
        {
            GetInputDevices();
            std::atexit(ExitWithReleaseResult); // runs after the handlers registered later
            if (!CreateInputDevices())
                std::_Exit(2);
            RegisterInputDevicesCleanup();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
