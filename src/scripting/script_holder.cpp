#include "scripting/script_holder.h"

#include "scripting/scenario_player.h"
#include "scripting/script_owner.h"

#include <cstdio>
#include <cstring>

ScriptHolder::ScriptHolder(cScriptOwner* scene)
    : owner(scene)
{
}

ScriptHolder::~ScriptHolder() = default;

bool CreateScenarioPlayer(ScriptHolder& holder, const char* name, int slot)
{
    if (slot < 0 || slot >= ScriptHolder::kSlotCount)
        return false;
    char copied[cScenarioPlayer::kTextBytes] = {};
    std::strncpy(copied, name, sizeof copied - 1);
    holder.slots[slot].reset();
    holder.slots[slot] = std::make_unique<cScenarioPlayer>();
    cScenarioPlayer& player = *holder.slots[slot];
    player.owner = holder.owner;
    return player.Start(copied);
}

void DestroyScenarioPlayers(ScriptHolder& holder)
{
    for (auto& slot : holder.slots)
        slot.reset();
}

namespace {

// A player that has ended: a talk returns the scene from the talk state; a chained script
// starts in slot 0 (replacing the player there, this one too) and a talk that chained goes.
void Finish(ScriptHolder& holder, int slot)
{
    cScenarioPlayer& player = *holder.slots[slot];
    cScriptOwner* scene = holder.owner;
    if (slot == ScriptHolder::kTalkSlot && scene && scene->state == kSceneTalk)
        scene->state = kSceneTalkEnded;
    if (player.chain && scene) {
        std::snprintf(scene->mainScriptName, sizeof scene->mainScriptName, "%s", player.systemText);
        CreateScenarioPlayer(holder, scene->mainScriptName, ScriptHolder::kMainSlot);
        if (slot == ScriptHolder::kTalkSlot)
            holder.slots[slot].reset();
        return;
    }
    holder.slots[slot].reset();
}

} // namespace

void UpdateScenarioPlayers(ScriptHolder& holder)
{
    for (int slot = 0; slot < ScriptHolder::kSlotCount; ++slot) {
        cScenarioPlayer* player = holder.slots[slot].get();
        if (!player)
            continue;
        player->Update();
        if (player->done)
            Finish(holder, slot);
    }
    // A talk state without a talk script (one resumed after a quest that ended before the
    // scene came back to the talk state) would wait for ever: the talk is over.
    cScriptOwner* scene = holder.owner;
    if (scene && scene->state == kSceneTalk && !holder.slots[ScriptHolder::kTalkSlot])
        scene->state = kSceneTalkEnded;
}
