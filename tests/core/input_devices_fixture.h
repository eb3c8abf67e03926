/*
 * Drives the input devices through SDL without real hardware. Helpers build key and focus events
 * and compare a state with its zeroed form, while the fixture starts each test with released
 * devices, a cleared event state and SDL's joystick subsystem running. A test that needs a
 * joystick attaches the virtual one itself, and teardown removes it.
 */
#pragma once

// The input devices over SDL's event-built keyboard and a virtual joystick, with the system
// context fresh for every test.
#include "core/input_devices.h"
#include "core/system_context.h"
#include "platform/input/input_events.h"
#include "platform/input/key_codes.h"

#include <cstring>
#include <gtest/gtest.h>

namespace inputtest {

using namespace plat::input;

inline SDL_Event KeyEvent(SDL_Scancode scancode, bool down)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    return e;
}

inline SDL_Event FocusEvent(bool focused)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

inline bool AllKeysUp(const KeyboardState& keys)
{
    return keys == KeyboardState {};
}

inline bool IsZero(const JoystickState& state)
{
    static const JoystickState zero {};
    // The comparison is over raw bytes, so padding would count as well as the fields.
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
        // Release comes before the detach and the subsystem shutdown, so the devices let go of the
        // joystick while SDL still has it.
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
        // SDL finds a joystick by instance ID only while it is open, so the result is null before
        // that.
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(joystickIndex));
    }

    void DetachJoystick()
    {
        // An index of -1 means nothing is attached, which lets TearDown call this after any test.
        if (joystickIndex >= 0)
            SDL_JoystickDetachVirtual(joystickIndex);
        joystickIndex = -1;
    }

    int joystickIndex = -1;
};

} // namespace inputtest
