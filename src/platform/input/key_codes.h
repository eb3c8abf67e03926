#pragma once

#include <SDL.h>
#include <cstdint>

namespace plat::input {

// Keyboard key codes: positional PC scan codes (set 1), extended keys with 0x80 added.
// 0 is no key.
enum KeyCode : std::uint8_t {
    kKeyEscape = 0x01,
    kKeyZ = 0x2C,
    kKeyX = 0x2D,
    kKeyF2 = 0x3C,
    kKeyUp = 0xC8,
    kKeyLeft = 0xCB,
    kKeyRight = 0xCD,
    kKeyDown = 0xD0,
};

// The key code of an SDL scancode, or 0 when the key has none.
std::uint8_t KeyCodeFromScancode(SDL_Scancode scancode);

} // namespace plat::input
