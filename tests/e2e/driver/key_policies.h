#pragma once

#include "platform/d3dx/math.h"
#include "platform/input/input_records.h"

#include <cstdint>
#include <vector>

class cChara;
class cSelectMenu;

// How the runs and the soak work the game's controls, frame by frame, from what the game
// shows: each policy gives this frame's keys from the state and the keys of the frame before
// (a key that was down is let up first, so that every press is a new one).
namespace e2e {

using Keys = plat::input::KeyboardState;

bool AnyDown(const Keys& keys);
Keys KeysOf(std::initializer_list<int> codes);
// The key down, when no key was down the frame before; else no key (it is let up first).
Keys Tap(int code, const Keys& previous);

// Z for a message that waits for it; for a menu that takes keys Z (its first entry), or X
// when `declineMenus` (a cancel, which takes its last entry).
Keys AnswerKeys(const Keys& previous, bool declineMenus = false);

// Entry `entry` of the menu that takes the keys: the first key shows its cursor, Up and Down
// move it, Z takes the entry.
class MenuChooser {
public:
    explicit MenuChooser(int entry)
        : entry_(entry)
    {
    }
    Keys Next(const Keys& previous);
    // The menu has taken the entry.
    bool Chosen() const;

private:
    int entry_;
    const cSelectMenu* confirmed_ = nullptr;
};

// Entry `entry` (cTitleScene::Entry) of the title while its entries take keys: Down to it,
// then Z. Nothing otherwise.
Keys TitleKeys(int entry, const Keys& previous);

// Quest `quest` (0 to 39) on the quest board, or slot `slot` (1 to 50) on the save screen,
// while it browses: Down and Right to its row and page, then Z. Nothing otherwise.
Keys BoardKeys(int quest, const Keys& previous);
Keys SaveScreenKeys(int slot, const Keys& previous);

// Walks the player toward a point: the arrows of the heading toward it (Up walks north, +z,
// in town, the other arrows and their pairs clockwise by 45 degrees; in a quest all of them
// turned by the camera's heading). When the player has hardly moved for a while (a wall, the
// fountain) it goes round for a few frames at a right angle.
class Walker {
public:
    Keys Toward(const dx::Vec4& target);
    // The arrows that walk the player along a heading (radians).
    static Keys ArrowsFor(float heading);

private:
    dx::Vec4 lastCheck_ { 0, 0, 0, 1 };
    int framesSinceCheck_ = 0;
    int detourFrames_ = 0;
    int detours_ = 0;
};

// A fight: walks at the nearest live monster and swings at it (Z) once it is within reach,
// facing it, and steps back from a monster that swings close by (unless the player swings
// itself). Z for messages and menus in between (the retry question: yes); no keys while
// the input is locked or without a monster.
class Fighter {
public:
    Keys Next(const Keys& previous);

private:
    Walker walker_;
};

} // namespace e2e
