#pragma once

#include "platform/input/input_records.h"

#include <cstdint>

class cGraphicsManager;
class cSoundDevice;
struct InputDevices;

namespace plat {
struct Window;
}

// Edge and repeat state of one key, mouse button or pad entry, updated once a frame.
struct InputButtonState {
    std::int32_t now; // 1 when down in this update
    std::int32_t before; // the previous update's now
    std::int32_t triggered; // now and not before
    std::int32_t released; // before and not now
    std::int32_t repeat; // 1 in the updates in which auto-repeat fires (keys and pad)
    std::int32_t counter; // frames left until the next repeat (keys and pad)
};

// Pad entries: the four stick directions, then joystick buttons 0 to 9.
enum PadEntry : int {
    kPadUp = 0,
    kPadDown = 1,
    kPadRight = 2,
    kPadLeft = 3,
    kPadButton0 = 4,
    kPadButton1 = 5,
    kPadEntryCount = 14,
};

// The one record through which every subsystem reaches the devices, the window, the
// virtual screen size and this frame's input.
struct SystemContext {
    cGraphicsManager* graphics = nullptr;
    cSoundDevice* soundDevice = nullptr;
    InputDevices* inputDevices = nullptr;
    plat::input::KeyboardState keys {}; // by key code; bit 7 = down
    std::int32_t cursorX = 0; // client pixels (screen pixels in full screen)
    std::int32_t cursorY = 0;
    plat::input::MouseState mouse {};
    plat::input::JoystickState joystick {}; // X and Y in -1000..1000
    plat::Window* window = nullptr;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t repeatInterval = 5; // frames between repeats
    std::int32_t repeatDelay = 20; // frames before the first repeat
    InputButtonState keyStates[256] {};
    InputButtonState mouseButtonStates[4] {};
    InputButtonState padStates[kPadEntryCount] {};

    // Edges and repeat of the pad entries, the keys and the mouse buttons from the key bytes
    // and from the mouse and joystick records as they stand; once a frame.
    void UpdateInput();

    // Whether a pad entry is down in the joystick record as it stands now. Entries past the
    // ten named buttons read the further joystick buttons; entries beyond those are never down.
    bool IsPadPressed(int entry) const;

    // Whether a key is down now and went down in this frame's update; false for codes
    // outside 0-255.
    bool IsKeyTriggered(int code) const;
};

// The one system context; built on first use.
SystemContext& GetSystemContext();

// Input queries over the system context: each is true when its keyboard part or its pad
// part is. Held tests read the key byte or the raw stick axis; triggered and repeated
// tests need the key (or pad entry) down now and its edge or repeat flag.
bool IsUpHeld();
bool IsDownHeld();
bool IsLeftHeld();
bool IsRightHeld();
bool IsUpTriggered();
bool IsDownTriggered();
bool IsZTriggered();
bool IsXTriggered();
bool IsUpRepeated();
bool IsDownRepeated();
bool IsLeftRepeated();
bool IsRightRepeated();
