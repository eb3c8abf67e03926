#pragma once

#include "platform/d3dx/effect.h"
#include "platform/gpu/device.h"

#include <vector>

inline constexpr int kShaderEffectNameSize = 260;
inline constexpr int kShaderEffectParams = 16;

// One loaded effect file with the handles of its technique and parameters.
struct ShaderEffect {
    dx::Effect* effect = nullptr; // null when the file could not be loaded
    dx::FxHandle technique = nullptr;
    dx::FxHandle unused = nullptr;
    dx::FxHandle wvp = nullptr;
    dx::FxHandle texture = nullptr;
    char name[kShaderEffectNameSize] = {};
    dx::FxHandle parameters[kShaderEffectParams] = {};

    // Keeps the name (when the record has none yet) and loads the file from the archive.
    gpu::Result Load(gpu::Device* device, const char* fileName);
};

// The effects by file name; owns the records.
class ShaderEffectList {
public:
    ~ShaderEffectList();
    // The first record of exactly that name, else null.
    ShaderEffect* Find(const char* name) const;
    // Find, or a new record loaded on the graphics manager's device and appended whether or
    // not the load succeeded. Looks up no handle.
    ShaderEffect* Get(const char* name);
    // Releases every effect and deletes every record.
    void Clear();
    size_t size() const { return records_.size(); }
    ShaderEffect* at(size_t i) const { return records_[i]; }

private:
    std::vector<ShaderEffect*> records_;
};

ShaderEffectList& GetShaderEffects();

// The four start-up effects with their handles: psprite, basic, psprite2, mesh.
void LoadShaderEffects();
