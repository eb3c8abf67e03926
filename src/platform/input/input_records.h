#pragma once

#include <array>
#include <cstdint>

namespace plat::input {

// The state records the devices fill, laid out byte for byte as the game stores them.

// One byte per key code; bit 7 set = down.
using KeyboardState = std::array<std::uint8_t, 256>;

constexpr std::uint8_t kDownBit = 0x80;

// Relative motion since the previous read, the wheel in 120 per notch, and the buttons
// left, right, middle, first extra (bit 7 = down).
struct MouseState {
    std::int32_t x;
    std::int32_t y;
    std::int32_t wheel;
    std::uint8_t buttons[4];
};

// Six axes, two sliders, four hat words (0xFFFFFFFF = centred) and 32 buttons (bit 7 = down).
struct JoystickState {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    std::int32_t rx;
    std::int32_t ry;
    std::int32_t rz;
    std::int32_t sliders[2];
    std::uint32_t pov[4];
    std::uint8_t buttons[32];
};

static_assert(sizeof(KeyboardState) == 256);
static_assert(sizeof(MouseState) == 16);
static_assert(sizeof(JoystickState) == 80);

} // namespace plat::input
