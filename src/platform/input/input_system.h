#pragma once

#include "platform/input/joystick.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"

#include <memory>

namespace plat::input {

// The input system from which the devices are created. Creating it starts SDL's event
// subsystem; destroying it stops it again.
class InputSystem {
public:
    // Null (with a message on stderr) when SDL's events cannot be started.
    static std::unique_ptr<InputSystem> Create();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The keyboard reads the installed key source (SetKeySource) when there is one, else
    // plays the key replay file named by VALNERIA_INPUT_REPLAY when it is set, else the key
    // events. Null when creation fails.
    std::unique_ptr<Keyboard> CreateKeyboard();
    std::unique_ptr<Mouse> CreateMouse();
    // The first attached joystick; null when there is none.
    std::unique_ptr<Joystick> CreateJoystick();

private:
    InputSystem() = default;
};

// Test seam: makes creating the keyboard or the mouse fail until cleared.
enum class DeviceKind { Keyboard, Mouse };
void SetDeviceCreationFails(DeviceKind kind, bool fails);

// Seam for programs that play the game through its keyboard (the whole-game runs and the
// soak): keyboards created from now on read `source`, which must outlive them; null
// restores the default.
void SetKeySource(KeySource* source);

} // namespace plat::input
