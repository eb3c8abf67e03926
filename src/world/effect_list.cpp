#include "world/effect_list.h"

#include "graphics/ordering_table.h"
#include "graphics/texture_manager.h"

void cEffectList::Spawn(std::int32_t type, std::int32_t value, const dx::Vec4& position)
{
    auto effect = std::make_unique<cEffect>();
    effect->value = value;
    effect->Init(type, position);
    entries_.push_back({ 0, std::move(effect) });
}

void cEffectList::Update()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->effect && it->effect->Update())
            it = entries_.erase(it);
        else
            ++it;
    }
}

void cEffectList::Clear()
{
    for (EffectListEntry& entry : entries_)
        entry.effect.reset();
    entries_.clear();
}

cEffectList& GetEffectList()
{
    // Effects still alive at exit leave the ordering table and release their textures as
    // they go, so both must outlive the list.
    GetOrderingTable();
    GetTextureManager();
    static cEffectList list;
    return list;
}

void SpawnEffect(std::int32_t type, const dx::Vec4& position)
{
    GetEffectList().Spawn(type, 0, position);
}
