/*
 * Loads effect files and keeps a record for each name asked for in one program-wide list. Get
 * searches by name and loads on a miss; LoadShaderEffects goes through a helper that also reads
 * the handles. Records are held by pointer, so one handed out stays valid while the list grows,
 * until Clear deletes it.
 */
#include "graphics/shader_effect.h"

#include "graphics/effect_loader.h"
#include "graphics/graphics_manager.h"

#include <cstring>

gpu::Result ShaderEffect::Load(gpu::Device* device, const char* fileName)
{
    if (name[0] == '\0' && fileName) {
        std::strncpy(name, fileName, kShaderEffectNameSize - 1);
        name[kShaderEffectNameSize - 1] = '\0';
    }
    gpu::Result r = LoadEffectFromArchive(device, fileName, &effect);
    return gpu::Failed(r) ? r : gpu::kOk;
}

ShaderEffectList::~ShaderEffectList()
{
    Clear();
}

ShaderEffect* ShaderEffectList::Find(const char* name) const
{
    if (!name)
        return nullptr;
    for (ShaderEffect* record : records_)
        if (std::strcmp(record->name, name) == 0)
            return record;
    return nullptr;
}

ShaderEffect* ShaderEffectList::Get(const char* name)
{
    if (ShaderEffect* found = Find(name))
        return found;
    auto* record = new ShaderEffect();
    record->Load(g_graphicsManager.device, name);
    // Kept even after a failed load, so the next Get finds the record and does not try the file
    // again.
    records_.push_back(record);
    return record;
}

void ShaderEffectList::Clear()
{
    while (!records_.empty()) {
        ShaderEffect* record = records_.front();
        gpu::SafeRelease(record->effect);
        delete record;
        records_.erase(records_.begin());
    }
}

ShaderEffectList& GetShaderEffects()
{
    static ShaderEffectList list;
    return list;
}

namespace {

ShaderEffect* LoadWithHandles(const char* file, std::initializer_list<const char*> params)
{
    ShaderEffect* e = GetShaderEffects().Get(file);
    if (e->effect) {
        e->technique = e->effect->GetTechniqueByName("BasicTech");
        e->texture = e->effect->GetParameterByName(nullptr, "g_texture");
        e->wvp = e->effect->GetParameterByName(nullptr, "g_wvp");
        int i = 0;
        // Handles follow the order of the list, at most kShaderEffectParams of them: for basic.fx
        // g_color is 0 and g_add is 1.
        for (const char* p : params)
            e->parameters[i++] = e->effect->GetParameterByName(nullptr, p);
    }
    return e;
}

} // namespace

// Needs the graphics manager's device to be set, as Get loads on it.
void LoadShaderEffects()
{
    LoadWithHandles("effect/psprite.fx", { "g_color" });
    LoadWithHandles("effect/basic.fx", { "g_color", "g_add" });
    LoadWithHandles("effect/psprite2.fx", { "g_time", "g_loop", "g_accel" });
    // Asked for again: found, its handles read once more.
    LoadWithHandles("effect/psprite.fx", { "g_color" });
    LoadWithHandles("effect/mesh.fx", { "g_color" });
}
