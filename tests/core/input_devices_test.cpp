#include "core/input_devices.h"
#include "core/system_context.h"
#include "platform/input/input_events.h"
#include "platform/input/key_codes.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace plat::input;

SDL_Event KeyEvent(SDL_Scancode scancode, bool down)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event FocusEvent(bool focused)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

bool AllKeysUp(const KeyboardState& keys)
{
    return keys == KeyboardState {};
}

bool IsZero(const JoystickState& state)
{
    static const JoystickState zero {};
    return std::memcmp(&state, &zero, sizeof zero) == 0;
}

class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseInputDevices();
        GetInputDevices().windowActive = 0;
        ResetEventState();
        GetSystemContext() = SystemContext {};
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        ReleaseInputDevices();
        DetachJoystick();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        SetDeviceCreationFails(DeviceKind::Keyboard, false);
        SetDeviceCreationFails(DeviceKind::Mouse, false);
        ResetEventState();
        GetSystemContext() = SystemContext {};
    }

    void AttachJoystick()
    {
        joystickIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 10, 0);
        ASSERT_GE(joystickIndex, 0) << SDL_GetError();
    }

    // The attached virtual device, once the input devices have opened it.
    SDL_Joystick* OpenedJoystick() const
    {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(joystickIndex));
    }

    void DetachJoystick()
    {
        if (joystickIndex >= 0)
            SDL_JoystickDetachVirtual(joystickIndex);
        joystickIndex = -1;
    }

    // One frame as the frame loop runs it: poll, copy the keys, edges, then store the mouse
    // and joystick copies.
    void RunInputFrame()
    {
        ASSERT_TRUE(PollInput());
        const auto& copies = GetInputFrameCopies();
        auto& ctx = GetSystemContext();
        ctx.keys = copies.keys;
        ctx.UpdateInput();
        ctx.mouse = copies.mouse;
        ctx.joystick = copies.joystick;
    }

    int joystickIndex = -1;
};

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
        SetDeviceCreationFails(DeviceKind::Keyboard, c.keyboardFails);
        SetDeviceCreationFails(DeviceKind::Mouse, c.mouseFails);
        EXPECT_EQ(CreateInputDevices(), c.created);
        ReleaseInputDevices();
    }
}

TEST_F(InputDevicesTest, WithoutJoystickStartUpSucceedsAndEveryPadPartIsFalse)
{
    ASSERT_TRUE(CreateInputDevices());
    EXPECT_FALSE(GetInputDevices().joystick);
    RunInputFrame();
    RunInputFrame();
    EXPECT_TRUE(IsZero(GetInputFrameCopies().joystick));
    const auto& ctx = GetSystemContext();
    for (int entry = 0; entry < kPadEntryCount; ++entry)
        EXPECT_FALSE(ctx.IsPadPressed(entry)) << "entry " << entry;
    for (auto query : { IsUpHeld, IsDownHeld, IsLeftHeld, IsRightHeld, IsUpTriggered, IsDownTriggered,
             IsZTriggered, IsXTriggered, IsUpRepeated, IsDownRepeated, IsLeftRepeated, IsRightRepeated })
        EXPECT_FALSE(query());
}

TEST_F(InputDevicesTest, InactiveWindowReadsAllKeysUpEveryFrame)
{
    ASSERT_TRUE(CreateInputDevices());
    HandleInputDevicesActivate(true);
    // Two reads that differ fill the two alternating buffers differently.
    plat::input::ProcessEvent(KeyEvent(SDL_SCANCODE_Z, true));
    RunInputFrame();
    plat::input::ProcessEvent(KeyEvent(SDL_SCANCODE_RIGHT, true));
    RunInputFrame();
    EXPECT_EQ(GetInputFrameCopies().keys[kKeyRight], kDownBit);

    plat::input::ProcessEvent(FocusEvent(false));
    HandleInputDevicesActivate(false);
    for (int frame = 0; frame < 4; ++frame) {
        RunInputFrame();
        EXPECT_TRUE(AllKeysUp(GetInputFrameCopies().keys)) << "frame " << frame;
        EXPECT_FALSE(IsZTriggered()) << "frame " << frame;
        EXPECT_FALSE(IsRightHeld()) << "frame " << frame;
    }

    plat::input::ProcessEvent(FocusEvent(true));
    HandleInputDevicesActivate(true);
    RunInputFrame();
    EXPECT_EQ(GetInputFrameCopies().keys[kKeyZ], kDownBit);
    EXPECT_TRUE(IsZTriggered());
}

TEST_F(InputDevicesTest, InactiveMouseIsReacquiredOnlyOnceTheWindowIsActive)
{
    ASSERT_TRUE(CreateInputDevices());
    auto& devices = GetInputDevices();
    HandleInputDevicesActivate(false);
    EXPECT_FALSE(devices.keyboard->isAcquired());
    EXPECT_FALSE(devices.mouse->isAcquired());
    EXPECT_EQ(devices.windowActive, 0);

    RunInputFrame(); // the focus never left, so the keyboard comes back; the mouse waits
    EXPECT_TRUE(devices.keyboard->isAcquired());
    EXPECT_FALSE(devices.mouse->isAcquired());

    HandleInputDevicesActivate(true);
    EXPECT_EQ(devices.windowActive, 1);
    EXPECT_TRUE(devices.mouse->isAcquired());
}

TEST_F(InputDevicesTest, JoystickReachesTheFrameCopyAndReadsZeroOnceUnplugged)
{
    AttachJoystick();
    ASSERT_TRUE(CreateInputDevices());
    ASSERT_TRUE(GetInputDevices().joystick);
    SDL_Joystick* pad = OpenedJoystick();
    ASSERT_TRUE(pad);

    SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    RunInputFrame();
    EXPECT_EQ(GetInputFrameCopies().joystick.x, 1000);
    EXPECT_EQ(GetInputFrameCopies().joystick.buttons[0], kDownBit);
    RunInputFrame();
    EXPECT_TRUE(IsRightHeld());
    EXPECT_TRUE(IsZTriggered()); // the pad edge, one frame late

    DetachJoystick();
    for (int frame = 0; frame < 3; ++frame) {
        RunInputFrame();
        EXPECT_TRUE(IsZero(GetInputFrameCopies().joystick)) << "frame " << frame;
        EXPECT_FALSE(IsRightHeld()) << "frame " << frame;
    }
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

void ExitWithReleaseResult()
{
    std::_Exit(GetInputDevices().input ? 1 : 0);
}

TEST(InputDevicesCleanupTest, ReleaseRunsAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
