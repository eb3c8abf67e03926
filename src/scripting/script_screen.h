#pragma once

#include <cstdint>

// A modal screen that a script opens (the save screen, the quest board). The scenario player
// gets it from its owner, calls Init once and then Update once a frame until it returns true;
// it then reads Result and deletes the screen.
class cScriptScreen {
public:
    virtual ~cScriptScreen() = default;

    // Builds the screen.
    virtual void Init() = 0;
    // One frame; true once the screen has closed.
    virtual bool Update() = 0;
    // What the screen gives back: the chosen quest on the quest board (-1 when cancelled);
    // on the save/load screen 1 when a slot was loaded, else 0.
    virtual std::int32_t Result() const = 0;
};
