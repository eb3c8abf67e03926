#pragma once

#include "platform/input/input_records.h"

#include <cstdint>

// The frame limiter's clock: a frame ends no sooner than `period` milliseconds after the
// mark; an overshoot below 1.2 periods is carried into the next frame.
struct FrameClock {
    float period = 0.0f; // milliseconds; set by StartDevices
    std::uint32_t mark = 0; // clock reading where the frame period counts from
    std::uint32_t now = 0; // the last clock reading
    float carry = 0.0f; // milliseconds of overshoot carried into the next frame
};

FrameClock& GetFrameClock();

// Sleeps in 1 ms steps until a period has passed since the mark, then moves the mark on
// (through CarryOvershoot, with a fresh mark when the overshoot is dropped).
void LimitFrame(FrameClock& clock);

// Moves the mark back by the whole milliseconds of the overshoot (elapsed past the period,
// plus the carry) and keeps the fraction as the new carry. When the whole milliseconds
// reach 1.2 periods the carry is dropped instead and true returned: the caller then takes
// a fresh mark.
bool CarryOvershoot(FrameClock& clock, float elapsed);

// One frame: read the input devices, update the system, render, wait in the limiter.
void RunFrame();

// Hands every waiting window message to its window; 0 once the quit message has come,
// else 1.
int PumpMessages();

// This frame's system update, from the input that PollInput copied out: input edges,
// window keys, the task lists 0-3 and the per-frame managers, and the cursor.
void UpdateSystem(const plat::input::KeyboardState& keys, const plat::input::MouseState& mouse,
    const plat::input::JoystickState& joystick);
