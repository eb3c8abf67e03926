#pragma once

#include "platform/input/input_records.h"
#include "platform/input/input_system.h"

#include <cstdint>
#include <memory>

// The input devices and what they last read. One static record, empty until
// CreateInputDevices.
struct InputDevices {
    std::unique_ptr<plat::input::InputSystem> input;
    std::unique_ptr<plat::input::Keyboard> keyboard;
    std::unique_ptr<plat::input::Mouse> mouse;
    std::unique_ptr<plat::input::Joystick> joystick; // null when there is no joystick
    plat::input::KeyboardState keyBuffers[2] {}; // filled alternately
    std::int32_t keyBufferIndex = 0; // the one filled last
    plat::input::MouseState mouseState {};
    plat::input::JoystickState joystickState {};
    std::uint8_t windowActive = 0; // written by the window procedure on activation
};

// What PollInput copied out this frame; RunFrame passes it on to UpdateSystem.
struct InputFrameCopies {
    plat::input::KeyboardState keys {};
    plat::input::MouseState mouse {};
    plat::input::JoystickState joystick {};
};

InputDevices& GetInputDevices();
const InputFrameCopies& GetInputFrameCopies();

// The input system, the optional joystick, the keyboard (exclusive, foreground) and the
// mouse. False when the input system, the keyboard or the mouse cannot be created.
bool CreateInputDevices();
// True when a joystick was found and set up (background, X and Y in -1000..1000).
bool CreateJoystickDevice();
// True when the mouse was created (foreground, relative axes).
bool CreateMouseDevice();

// Reads every device into the frame copies, re-acquiring devices that were lost. A keyboard
// that cannot be read reads all keys up; a lost joystick reads centred and released. False
// when there is no input system (nothing copied).
bool PollInput();

// Releases the mouse, the keyboard, the joystick and the input system. A second call does
// nothing.
void ReleaseInputDevices();

// Makes ReleaseInputDevices run at exit.
void RegisterInputDevicesCleanup();

// The window procedure's activation handling: records the window-active flag and acquires
// (or unacquires) the joystick, mouse and keyboard, in that order. Does nothing before the
// input system exists.
void HandleInputDevicesActivate(bool active);
