#pragma once

#include "platform/input/input_records.h"

namespace plat::input {

// Where a keyboard takes its keys from instead of the key events: a replay file, or a
// program that plays the game through the keyboard (the whole-game runs and the soak).
class KeySource {
public:
    virtual ~KeySource() = default;

    // This read's 256 key bytes; called once for each successful keyboard read, so once a
    // frame of the game.
    virtual void NextFrame(KeyboardState& out) = 0;
};

} // namespace plat::input
