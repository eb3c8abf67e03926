#pragma once

#include "platform/d3dx/effect_source.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dx {

// A technique or parameter of an effect; null when absent.
using FxHandle = const struct FxHandleTag*;

enum EffectBeginFlags : uint32_t {
    // End leaves the render and sampler states of the passes as they are.
    kFxDoNotSaveState = 1,
};

// A loaded effect file: parameters, samplers, techniques of numbered passes, each pass a
// GLSL program with the render states it assigns. It holds no reference to its device: its
// programs are let go with the device, and it must not draw after that.
class Effect : public gpu::RefCounted {
public:
    FxHandle GetTechniqueByName(const char* name) const;
    // The parent must be null (no nested parameters).
    FxHandle GetParameterByName(FxHandle parent, const char* name) const;
    gpu::Result SetTechnique(FxHandle technique);
    FxHandle GetCurrentTechnique() const;

    // Parameters by handle or by name. Values set between BeginPass and EndPass take effect
    // at CommitChanges.
    gpu::Result SetMatrix(FxHandle param, const Matrix* m);
    gpu::Result SetMatrixArray(FxHandle param, const Matrix* m, uint32_t count);
    gpu::Result SetVector(FxHandle param, const Vec4* v);
    gpu::Result SetFloat(FxHandle param, float f);
    gpu::Result SetFloatArray(FxHandle param, const float* f, uint32_t count);
    gpu::Result SetInt(FxHandle param, int i);
    gpu::Result SetBool(FxHandle param, bool b);
    gpu::Result SetTexture(FxHandle param, gpu::Texture* texture);
    gpu::Result SetMatrix(const char* name, const Matrix* m) { return SetMatrix(Find(name), m); }
    gpu::Result SetMatrixArray(const char* name, const Matrix* m, uint32_t count)
    {
        return SetMatrixArray(Find(name), m, count);
    }
    gpu::Result SetVector(const char* name, const Vec4* v) { return SetVector(Find(name), v); }
    gpu::Result SetFloat(const char* name, float f) { return SetFloat(Find(name), f); }
    gpu::Result SetInt(const char* name, int i) { return SetInt(Find(name), i); }
    gpu::Result SetBool(const char* name, bool b) { return SetBool(Find(name), b); }
    gpu::Result SetTexture(const char* name, gpu::Texture* texture)
    {
        return SetTexture(Find(name), texture);
    }
    // Current values, for inspection.
    const std::vector<float>* GetValues(FxHandle param) const;

    gpu::Result CommitChanges();
    gpu::Result Begin(uint32_t* passes, uint32_t flags);
    gpu::Result BeginPass(uint32_t pass);
    gpu::Result EndPass();
    gpu::Result End();
    // Lets go of the textures its parameters hold, so that none of them (a render target,
    // say) keeps the device from being reset; they read as unset until set again.
    gpu::Result OnLostDevice();
    gpu::Result OnResetDevice() { return gpu::kOk; }

private:
    friend gpu::Result CreateEffect(gpu::Device*, const void*, size_t, Effect**, std::string*);
    struct Saved {
        bool active = false;
        bool states = false;
        gpu::Program* program = nullptr;
        std::vector<std::pair<gpu::RenderState, uint32_t>> render;
        std::vector<gpu::Texture*> textures;
        std::vector<std::array<uint32_t, 4>> samplers;
    };

    Effect(gpu::Device* device, EffectSource source);
    ~Effect() override;
    FxHandle Find(const char* name) const { return GetParameterByName(nullptr, name); }
    int ParamIndex(FxHandle h, EffectSource::ParamType type) const;
    gpu::Result Store(FxHandle h, EffectSource::ParamType type, const float* values, size_t count);
    void Upload();
    int SamplerUnit(size_t sampler) const { return static_cast<int>(sampler); }

    gpu::Device* device_;
    EffectSource source_;
    std::vector<std::vector<float>> values_;
    std::vector<gpu::Texture*> textures_;
    // Programs by technique, then pass.
    std::vector<std::vector<gpu::Program*>> programs_;
    int technique_ = 0;
    int pass_ = -1;
    Saved saved_;
};

// Parses and compiles an effect file. On failure *out is untouched and *errors says why.
gpu::Result CreateEffect(
    gpu::Device* device, const void* data, size_t size, Effect** out, std::string* errors);

} // namespace dx
