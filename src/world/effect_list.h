#pragma once

#include "platform/d3dx/math.h"
#include "world/effect.h"

#include <cstdint>
#include <memory>
#include <vector>

// One live effect of the list.
struct EffectListEntry {
    std::int32_t kind = 0; // always 0
    std::unique_ptr<cEffect> effect;
};

// The live battle effects in order of creation: created at start-up, stepped once a frame
// by the system update, cleared at shutdown.
class cEffectList {
public:
    cEffectList() = default;
    ~cEffectList() { Clear(); }
    cEffectList(const cEffectList&) = delete;
    cEffectList& operator=(const cEffectList&) = delete;

    // Starts an effect of that type with the value it shows at the position and appends it.
    void Spawn(std::int32_t type, std::int32_t value, const dx::Vec4& position);
    // Steps every effect in order; a finished one is deleted and its entry removed.
    void Update();
    // Deletes every effect, first to last.
    void Clear();

    const std::vector<EffectListEntry>& Entries() const { return entries_; }

private:
    std::vector<EffectListEntry> entries_;
};

// The one effect list, built on first use.
cEffectList& GetEffectList();

// cEffectList::Spawn with the value 0: for the effects without a number or text.
void SpawnEffect(std::int32_t type, const dx::Vec4& position);
