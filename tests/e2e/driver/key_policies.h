#pragma once

#include "platform/d3dx/math.h"
#include "platform/input/input_records.h"

#include <cstdint>
#include <functional>
#include <vector>

class cChara;
class cObjItem;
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

// The menus that take the keys one after another: for each new one (or one that has taken
// its entry and is asked again) the entry that `pick` gives is chosen with a MenuChooser.
class MenuPicker {
public:
    Keys Next(const cSelectMenu& menu, const std::function<int()>& pick, const Keys& previous);

private:
    const cSelectMenu* menu_ = nullptr; // only compared
    MenuChooser chooser_ { 0 };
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
// turned by the camera's heading), along a path over the stage's floor (nav_grid.h) while the
// point is farther than a few steps. When the player has hardly moved for a while (a wall, a
// villager in the way) it goes round for a few frames at a right angle and looks for a new path.
class Walker {
public:
    Keys Toward(const dx::Vec4& target);
    // The arrows that walk the player along a heading (radians).
    static Keys ArrowsFor(float heading);

private:
    // The point to head for now on the way to the target: a point of the path a few steps
    // ahead of the player, or the target itself when it is near or no path leads there.
    dx::Vec4 Waypoint(const dx::Vec4& target);

    dx::Vec4 lastCheck_ { 0, 0, 0, 1 };
    int framesSinceCheck_ = 0;
    int detourFrames_ = 0;
    int detours_ = 0;
    std::uint64_t gridSerial_ = 0; // of the grid the path was found on
    std::vector<dx::Vec4> path_;
    std::size_t reached_ = 0; // the path's point the player stands nearest
    dx::Vec4 pathTarget_ { 0, 0, 0, 1 };
    int framesToNewPath_ = 0;
};

// A fight as a player fights it, hit and run: it goes for the nearest monster that is not
// about to strike (along the stage's floor) and, once it is within reach and faced, swings
// at it, pressing again while a swing runs and the monster is in reach, so that the three
// swings chain; the special attack (X) instead while the skill is trained, the SP pays for it
// and it takes off more than a swing. Out of a swing it keeps out of the reach of every monster
// much slower than itself that swings or is about to (its rest ends and it chases the player),
// farther while its HP is low, and comes back once the monster has swung and rests; a faster
// monster is fought where it stands. Coins on the way are picked up while no
// monster comes at the player. Z for messages and menus in between (the retry question:
// yes); no keys while the input is locked or without a monster.
class Fighter {
public:
    // Below this share of its maximum HP the player is careful.
    static constexpr float kLowHpShare = 0.35f;

    Keys Next(const Keys& previous);

private:
    Walker walker_;
    const cObjItem* coin_ = nullptr; // the coin walked to, only compared
    int coinFrames_ = 0;
};

} // namespace e2e
