#pragma once

#include <memory>

class cScenarioPlayer;
class cScriptOwner;

// The running scripts of a scene: slot 0 the main script (town, quest or event), slot 1 a
// talk with a villager. The holder owns its players.
struct ScriptHolder {
    static constexpr int kMainSlot = 0;
    static constexpr int kTalkSlot = 1;
    static constexpr int kSlotCount = 2;

    explicit ScriptHolder(cScriptOwner* scene);
    ~ScriptHolder();
    ScriptHolder(const ScriptHolder&) = delete;
    ScriptHolder& operator=(const ScriptHolder&) = delete;

    std::unique_ptr<cScenarioPlayer> slots[kSlotCount];
    cScriptOwner* owner; // the scene that holds the scripts
};

// Starts the script `name` (at most 259 bytes are used) in `slot`, replacing the player there;
// the name is copied first, so it may lie inside the player being replaced. False when the
// script could not be opened (the new player then ends in its first update) or the slot is
// not 0 or 1.
bool CreateScenarioPlayer(ScriptHolder& holder, const char* name, int slot);
// Destroys both players.
void DestroyScenarioPlayers(ScriptHolder& holder);
// Once a frame: updates slot 0, then slot 1, and acts on each player that has ended: a talk
// that ends returns the scene from the talk state, a chained script takes slot 0, any other
// ended player goes.
void UpdateScenarioPlayers(ScriptHolder& holder);
