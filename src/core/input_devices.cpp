/*
 * Creates, polls and releases the keyboard, mouse and joystick held in one static record.
 * PollInput reads each device into that record and then copies the result into the frame copies.
 * CreateInputDevices has to come first, since polling and activation do nothing without an input
 * system. A poll tries to re-acquire lost devices, and window activation acquires or unacquires
 * every device that exists.
 */
#include "core/input_devices.h"

#include <cstdlib>

namespace {

using plat::input::Cooperation;
using plat::input::JoystickAxis;
using plat::input::Result;

constexpr int kStickRange = 1000;

InputFrameCopies g_frameCopies;

bool IsLostOrUnacquired(Result result)
{
    return result == Result::InputLost || result == Result::NotAcquired;
}

void PollKeyboard(InputDevices& devices)
{
    if (!devices.keyboard)
        return;
    // Flipped before the read, so the index names the newest buffer while the other still holds
    // the previous poll.
    devices.keyBufferIndex = (devices.keyBufferIndex + 1) % 2;
    auto& buffer = devices.keyBuffers[devices.keyBufferIndex];
    const Result result = devices.keyboard->Read(buffer);
    if (result != Result::Ok) {
        // The read is not repeated after Acquire, so this poll still reports every key up and real
        // keys return with a later poll at the earliest.
        if (IsLostOrUnacquired(result))
            devices.keyboard->Acquire();
        // A keyboard that cannot be read (the window is inactive) has every key up, rather
        // than replaying whatever this buffer held two reads ago.
        buffer.fill(0);
    }
    g_frameCopies.keys = buffer;
}

void PollMouse(InputDevices& devices)
{
    if (!devices.mouse)
        return;
    const Result result = devices.mouse->Read(devices.mouseState);
    // windowActive starts at 0 and is set by HandleInputDevicesActivate, so a lost mouse is not
    // re-acquired here before the first activation.
    if (IsLostOrUnacquired(result) && devices.windowActive)
        devices.mouse->Acquire();
    g_frameCopies.mouse = devices.mouseState;
}

void PollJoystick(InputDevices& devices)
{
    if (devices.joystick) {
        // result ends as the first failure of Poll or Read, so the tests below cover both.
        // NotAcquired only re-acquires and does not reset the state; InputLost does both.
        Result result = devices.joystick->Poll();
        if (result == Result::Ok)
            result = devices.joystick->Read(devices.joystickState);
        if (IsLostOrUnacquired(result))
            devices.joystick->Acquire();
        // An unplugged joystick reads centred and released instead of its last state.
        if (result == Result::InputLost)
            devices.joystickState = {};
    }
    g_frameCopies.joystick = devices.joystickState;
}

} // namespace

InputDevices& GetInputDevices()
{
    static InputDevices devices;
    return devices;
}

const InputFrameCopies& GetInputFrameCopies()
{
    return g_frameCopies;
}

bool CreateInputDevices()
{
    auto& devices = GetInputDevices();
    devices.input = plat::input::InputSystem::Create();
    // The result is ignored because the joystick is optional. The call may precede the test of
    // input, as it makes that test itself.
    CreateJoystickDevice();
    if (!devices.input)
        return false;
    devices.keyboard = devices.input->CreateKeyboard();
    if (!devices.keyboard)
        return false;
    devices.keyboard->SetCooperativeLevel(Cooperation::Foreground);
    devices.keyboard->Acquire();
    return CreateMouseDevice();
}

bool CreateJoystickDevice()
{
    auto& devices = GetInputDevices();
    if (!devices.input)
        return false;
    devices.joystick = devices.input->CreateJoystick();
    if (!devices.joystick)
        return false;
    // Read in the background: the pad keeps working while another window has the focus.
    devices.joystick->SetCooperativeLevel(Cooperation::Background);
    devices.joystick->SetAxisRange(JoystickAxis::X, -kStickRange, kStickRange);
    devices.joystick->SetAxisRange(JoystickAxis::Y, -kStickRange, kStickRange);
    devices.joystick->Acquire();
    return true;
}

bool CreateMouseDevice()
{
    auto& devices = GetInputDevices();
    if (!devices.input)
        return false;
    devices.mouse = devices.input->CreateMouse();
    if (!devices.mouse)
        return false;
    devices.mouse->SetCooperativeLevel(Cooperation::Foreground);
    devices.mouse->Acquire();
    return true;
}

bool PollInput()
{
    auto& devices = GetInputDevices();
    if (!devices.input)
        return false;
    PollKeyboard(devices);
    PollMouse(devices);
    PollJoystick(devices);
    return true;
}

void ReleaseInputDevices()
{
    auto& devices = GetInputDevices();
    // The devices go before the input system that created them.
    devices.mouse.reset();
    devices.keyboard.reset();
    devices.joystick.reset();
    devices.input.reset();
}

void RegisterInputDevicesCleanup()
{
    // Built first, so that the record outlives the exit-time release.
    GetInputDevices();
    // Exit work runs in reverse order of registration. The record's destructor was registered when
    // the record was built, so this release runs before it.
    std::atexit(ReleaseInputDevices);
}

void HandleInputDevicesActivate(bool active)
{
    auto& devices = GetInputDevices();
    // An activation that arrives this early is not recorded either: windowActive keeps its old
    // value.
    if (!devices.input)
        return;
    devices.windowActive = active ? 1 : 0;
    plat::input::AcquirableDevice* const inOrder[]
        = { devices.joystick.get(), devices.mouse.get(), devices.keyboard.get() };
    for (auto* device : inOrder) {
        if (!device)
            continue;
        if (active)
            device->Acquire();
        else
            device->Unacquire();
    }
}
