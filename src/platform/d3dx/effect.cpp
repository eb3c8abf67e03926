/*
 * Builds an effect from its source text and plays its passes on the device. CreateEffect parses
 * the text, compiles a program for each distinct pair of vertex and fragment stages and returns an
 * Effect that holds references to them. The setters change only the copies kept in the Effect;
 * Upload carries these to the program of the open pass, called from BeginPass or CommitChanges. A
 * draw runs Begin, then BeginPass and EndPass for each pass, then End. technique_, pass_ and
 * saved_ are the state these calls share, and End puts back what Begin recorded.
 */
#include "platform/d3dx/effect.h"

#include <algorithm>
#include <map>

namespace dx {

namespace {

using ParamType = EffectSource::ParamType;
// Handles are numbers, not addresses: parameter i is i + 1 and technique i is this bit with i + 1,
// so the first parameter is 0x1, the first technique 0x10001, and null stays free to mean absent.
// The bit tells the two kinds apart while an effect has fewer than 0x10000 of either.
constexpr uintptr_t kTechniqueBit = 0x10000;

FxHandle MakeHandle(uintptr_t value)
{
    return reinterpret_cast<FxHandle>(value);
}
uintptr_t HandleValue(FxHandle h)
{
    return reinterpret_cast<uintptr_t>(h);
}

// Whether a setter of type `want` may write a parameter of type `have`. A vector may go to a float
// of any width up to four, a single float to anything but a texture or matrix; Store then cuts the
// data to the parameter's size. Matrices and textures must match exactly.
bool Compatible(ParamType have, ParamType want)
{
    if (want == ParamType::Float4)
        return have == ParamType::Float || have == ParamType::Float2 || have == ParamType::Float3
            || have == ParamType::Float4;
    if (want == ParamType::Float)
        return have != ParamType::Texture && have != ParamType::Matrix;
    if (want == ParamType::Int || want == ParamType::Bool)
        return have == ParamType::Int || have == ParamType::Bool;
    return have == want;
}

} // namespace

gpu::Result CreateEffect(
    gpu::Device* device, const void* data, size_t size, Effect** out, std::string* errors)
{
    if (!device || !out)
        return gpu::kInvalidCall;
    EffectSource source;
    if (!ParseEffectSource(static_cast<const char*>(data), size, &source, errors))
        return gpu::kFail;
    std::string uniforms = UniformDeclarations(source);
    // The #line directive makes the compiler's messages count lines by the effect file, not by
    // this joined text with the declarations in front.
    auto body = [&](const EffectSource::Stage& s) {
        return uniforms + "#line " + std::to_string(s.firstLine) + "\n" + s.text;
    };
    // The Effect gets a copy, because the loops below still read `source`.
    auto* effect = new Effect(device, source);
    std::map<std::pair<int, int>, gpu::Program*> made;
    for (const auto& technique : source.techniques) {
        std::vector<gpu::Program*> programs;
        for (const auto& pass : technique.passes) {
            auto key = std::make_pair(pass.vertex, pass.fragment);
            gpu::Program* program = nullptr;
            if (auto it = made.find(key); it != made.end()) {
                program = it->second;
                // Each slot of programs_ owns one reference, as the destructor releases slot by
                // slot: a pair used by two passes is held twice and released twice.
                program->AddRef();
            } else {
                std::string error;
                if (gpu::Failed(device->CreateProgram(body(source.stages[pass.vertex]),
                        body(source.stages[pass.fragment]), &program, &error))) {
                    if (errors)
                        *errors = "programs \"" + source.stages[pass.vertex].name + "\" and \""
                            + source.stages[pass.fragment].name + "\": " + error;
                    // The unfinished list must go in before the Release, or the programs of this
                    // technique's earlier passes would never be let go.
                    effect->programs_.push_back(std::move(programs));
                    effect->Release();
                    return gpu::kFail;
                }
                // Upload numbers the uniforms by this order, so both loops must skip the same
                // parameter types or values would land in the wrong uniforms.
                for (const auto& p : source.params)
                    if (p.type != ParamType::Texture)
                        program->Declare(p.name,
                            p.type == ParamType::Int || p.type == ParamType::Bool
                                ? gpu::Program::UniformType::Int
                                : gpu::Program::UniformType::Float,
                            ParamWidth(p.type), p.count);
                // Sampler i reads texture unit i for good, the unit SamplerUnit gives Upload, so
                // it is set once here and not with each pass.
                for (size_t i = 0; i < source.samplers.size(); ++i) {
                    int at = program->Declare(source.samplers[i].name, gpu::Program::UniformType::Int, 1, 1);
                    float unit = static_cast<float>(i);
                    program->Set(at, &unit, 1);
                }
                made[key] = program;
            }
            programs.push_back(program);
        }
        effect->programs_.push_back(std::move(programs));
    }
    *out = effect;
    return gpu::kOk;
}

Effect::Effect(gpu::Device* device, EffectSource source)
    : device_(device)
    , source_(std::move(source))
{
    // Both lists get an entry for each parameter of whatever type, so one index from a handle
    // serves both. A texture parameter has an empty value list here, and the texture slot of any
    // other parameter stays null.
    for (const auto& p : source_.params)
        values_.push_back(p.defaults);
    textures_.assign(source_.params.size(), nullptr);
}

Effect::~Effect()
{
    for (auto& technique : programs_)
        for (gpu::Program* p : technique)
            p->Release();
    for (gpu::Texture*& t : textures_)
        gpu::SafeRelease(t);
}

FxHandle Effect::GetTechniqueByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (size_t i = 0; i < source_.techniques.size(); ++i)
        if (source_.techniques[i].name == name)
            return MakeHandle(kTechniqueBit | (i + 1));
    return nullptr;
}

FxHandle Effect::GetParameterByName(FxHandle parent, const char* name) const
{
    if (parent || !name)
        return nullptr;
    for (size_t i = 0; i < source_.params.size(); ++i)
        if (source_.params[i].name == name)
            return MakeHandle(i + 1);
    return nullptr;
}

gpu::Result Effect::SetTechnique(FxHandle technique)
{
    uintptr_t v = HandleValue(technique);
    // The number below the bit must lie between 1 and the count of techniques: with two of them,
    // 0x10002 selects index 1 and 0x10003 is refused.
    if (!(v & kTechniqueBit) || (v & ~kTechniqueBit) == 0 || (v & ~kTechniqueBit) > source_.techniques.size())
        return gpu::kInvalidCall;
    // Between Begin and End, pass_ and the saved states belong to the current technique, so it
    // cannot be switched there.
    if (saved_.active)
        return gpu::kInvalidCall;
    technique_ = static_cast<int>((v & ~kTechniqueBit) - 1);
    return gpu::kOk;
}

FxHandle Effect::GetCurrentTechnique() const
{
    return MakeHandle(kTechniqueBit | (technique_ + 1));
}

// Gives the index into values_ and textures_, or -1 for a handle that is null, a technique, out of
// range or of an unfit type. The setters by name rest on this: Find gives null for an unknown
// name, and the call ends in kInvalidCall.
int Effect::ParamIndex(FxHandle h, ParamType type) const
{
    uintptr_t v = HandleValue(h);
    if (v == 0 || (v & kTechniqueBit) || v > source_.params.size())
        return -1;
    int i = static_cast<int>(v - 1);
    return Compatible(source_.params[i].type, type) ? i : -1;
}

gpu::Result Effect::Store(FxHandle h, ParamType type, const float* values, size_t count)
{
    int i = ParamIndex(h, type);
    if (i < 0)
        return gpu::kInvalidCall;
    auto& dst = values_[i];
    // Extra input is dropped, and short input leaves the remaining values as they were. Forty
    // matrices sent to a float4x4[30] are 640 floats, of which the first 480 are kept.
    std::copy_n(values, std::min(count, dst.size()), dst.begin());
    return gpu::kOk;
}

gpu::Result Effect::SetMatrix(FxHandle param, const Matrix* m)
{
    return m ? Store(param, ParamType::Matrix, m->data(), 16) : gpu::kInvalidCall;
}

gpu::Result Effect::SetMatrixArray(FxHandle param, const Matrix* m, uint32_t count)
{
    return m ? Store(param, ParamType::Matrix, m->data(), size_t(count) * 16) : gpu::kInvalidCall;
}

gpu::Result Effect::SetVector(FxHandle param, const Vec4* v)
{
    return v ? Store(param, ParamType::Float4, &v->x, 4) : gpu::kInvalidCall;
}

gpu::Result Effect::SetFloat(FxHandle param, float f)
{
    return Store(param, ParamType::Float, &f, 1);
}

gpu::Result Effect::SetFloatArray(FxHandle param, const float* f, uint32_t count)
{
    return f ? Store(param, ParamType::Float, f, count) : gpu::kInvalidCall;
}

gpu::Result Effect::SetInt(FxHandle param, int i)
{
    // Values of every type are stored as floats, which hold whole numbers exactly up to 16777216.
    float f = static_cast<float>(i);
    return Store(param, ParamType::Int, &f, 1);
}

gpu::Result Effect::SetBool(FxHandle param, bool b)
{
    float f = b ? 1.0f : 0.0f;
    return Store(param, ParamType::Bool, &f, 1);
}

gpu::Result Effect::SetTexture(FxHandle param, gpu::Texture* texture)
{
    int i = ParamIndex(param, ParamType::Texture);
    if (i < 0)
        return gpu::kInvalidCall;
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot free it in between. Null just empties the slot.
    if (texture)
        texture->AddRef();
    gpu::SafeRelease(textures_[i]);
    textures_[i] = texture;
    return gpu::kOk;
}

gpu::Result Effect::OnLostDevice()
{
    for (gpu::Texture*& t : textures_)
        gpu::SafeRelease(t);
    return gpu::kOk;
}

// Points into the live storage, so later setters show through it. A texture parameter gives an
// empty list, not null.
const std::vector<float>* Effect::GetValues(FxHandle param) const
{
    uintptr_t v = HandleValue(param);
    if (v == 0 || (v & kTechniqueBit) || v > source_.params.size())
        return nullptr;
    return &values_[v - 1];
}

// Needs an open pass, since pass_ picks the program. All values are sent, changed or not.
void Effect::Upload()
{
    gpu::Program* program = programs_[technique_][pass_];
    // Parameters were declared first and in order, so uniform i is parameter i.
    int u = 0;
    // u counts only the parameters that have a uniform: after a texture, a float4 and a float,
    // uniforms 0 and 1 are parameters 1 and 2.
    for (size_t i = 0; i < source_.params.size(); ++i) {
        if (source_.params[i].type == ParamType::Texture)
            continue;
        program->Set(u++, values_[i].data(), values_[i].size());
    }
    for (size_t s = 0; s < source_.samplers.size(); ++s) {
        const auto& sampler = source_.samplers[s];
        // A negative index means the sampler has no texture parameter; its unit keeps whatever
        // texture is bound there.
        if (sampler.texture < 0)
            continue;
        int unit = SamplerUnit(s);
        device_->SetTexture(unit, textures_[sampler.texture]);
    }
}

// Outside a pass this succeeds and does nothing, because the next BeginPass uploads the values
// anyway.
gpu::Result Effect::CommitChanges()
{
    if (pass_ >= 0)
        Upload();
    return gpu::kOk;
}

// Only reads the device, and must do so before the first BeginPass changes it. A second Begin
// without an End is refused, as it would overwrite the saved state.
gpu::Result Effect::Begin(uint32_t* passes, uint32_t flags)
{
    if (saved_.active)
        return gpu::kInvalidCall;
    const auto& technique = source_.techniques[technique_];
    // The lists keep their storage from one draw to the next.
    saved_.render.clear();
    saved_.textures.clear();
    saved_.samplers.clear();
    saved_.active = true;
    saved_.states = !(flags & kFxDoNotSaveState);
    saved_.program = device_->GetProgram();
    const gpu::DeviceState& s = device_->state();
    for (size_t i = 0; i < source_.samplers.size() && i < gpu::kTextureUnits; ++i) {
        saved_.textures.push_back(s.textures[i]);
        saved_.samplers.push_back(s.sampler[i]);
    }
    // A state that several passes assign is listed once for each, with the same value every time,
    // since no pass has run yet.
    if (saved_.states)
        for (const auto& pass : technique.passes)
            for (const auto& [state, value] : pass.states)
                saved_.render.push_back({ state, s.Get(state) });
    if (passes)
        *passes = static_cast<uint32_t>(technique.passes.size());
    return gpu::kOk;
}

// Needs Begin first, no other pass open and an index within the technique. EndPass undoes nothing,
// so a state set by pass 0 still holds in pass 1 unless that pass assigns it too.
gpu::Result Effect::BeginPass(uint32_t pass)
{
    const auto& technique = source_.techniques[technique_];
    if (!saved_.active || pass_ >= 0 || pass >= technique.passes.size())
        return gpu::kInvalidCall;
    // Set before Upload, which finds the program through it.
    pass_ = static_cast<int>(pass);
    for (const auto& [state, value] : technique.passes[pass].states)
        device_->SetRenderState(state, value);
    for (size_t i = 0; i < source_.samplers.size() && i < gpu::kTextureUnits; ++i) {
        const auto& sampler = source_.samplers[i];
        uint32_t unit = static_cast<uint32_t>(i);
        device_->SetSamplerState(unit, gpu::SamplerState::AddressU, sampler.address);
        device_->SetSamplerState(unit, gpu::SamplerState::AddressV, sampler.address);
        device_->SetSamplerState(unit, gpu::SamplerState::MinFilter, sampler.filter);
        device_->SetSamplerState(unit, gpu::SamplerState::MagFilter, sampler.filter);
    }
    device_->SetProgram(programs_[technique_][pass_]);
    Upload();
    return gpu::kOk;
}

gpu::Result Effect::EndPass()
{
    if (pass_ < 0)
        return gpu::kInvalidCall;
    pass_ = -1;
    return gpu::kOk;
}

gpu::Result Effect::End()
{
    if (!saved_.active)
        return gpu::kInvalidCall;
    if (pass_ >= 0)
        EndPass();
    // The program and the textures always go back; the states only when they were saved.
    device_->SetProgram(saved_.program);
    for (size_t i = 0; i < saved_.textures.size(); ++i) {
        uint32_t unit = static_cast<uint32_t>(i);
        device_->SetTexture(unit, saved_.textures[i]);
        if (!saved_.states)
            continue;
        for (int st = 0; st < static_cast<int>(gpu::SamplerState::Count); ++st)
            device_->SetSamplerState(unit, static_cast<gpu::SamplerState>(st), saved_.samplers[i][st]);
    }
    // The list is empty when Begin was told not to save states, so nothing is put back then.
    for (auto it = saved_.render.rbegin(); it != saved_.render.rend(); ++it)
        device_->SetRenderState(it->first, it->second);
    saved_.active = false;
    saved_.program = nullptr;
    return gpu::kOk;
}

} // namespace dx
