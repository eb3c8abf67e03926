#pragma once

#include "platform/input/input_records.h"

#include <cstdint>

namespace plat::input {

// What the events have built so far; the devices read it.
struct EventState {
    KeyboardState keys {};
    std::int32_t motionX = 0; // mouse motion and wheel not yet read
    std::int32_t motionY = 0;
    std::int32_t wheel = 0;
    std::uint8_t mouseButtons[4] {};
    bool focused = true;
};

EventState& GetEventState();

} // namespace plat::input
