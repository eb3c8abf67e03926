// Effect files: the input is an effect file, made on the recording backend's device as the game
// makes its "effect/*.fx". An effect that is made runs every technique as the game's draws do:
// Begin (saving the states, and not), every pass and one past the last, every parameter set by
// name in every form with arrays one longer than declared, a texture bound, CommitChanges,
// EndPass, End and OnLostDevice. Names the file lacks give null handles.
#include "fuzz_support.h"
#include "graphics/graphics_fixture.h"
#include "platform/d3dx/effect.h"

#include <string>
#include <vector>

namespace {

// The graphics tests' device, set up once.
class EffectRun : public graphicstest::GraphicsFixture {
public:
    EffectRun()
    {
        Start({});
        gm().device->CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &texture_);
        FUZZ_CHECK(texture_);
    }

    void Run(const fuzz::Bytes& file)
    {
        log().ClearLogs(); // the backend's logs, which would grow for the whole run
        dx::Effect* effect = nullptr;
        std::string errors;
        const gpu::Result made = dx::CreateEffect(gm().device, file.data(), file.size(), &effect, &errors);
        dx::EffectSource source;
        const bool parsed = dx::ParseEffectSource(
            reinterpret_cast<const char*>(file.data()), file.size(), &source, nullptr);
        if (gpu::Failed(made)) {
            FUZZ_CHECK(!effect && !errors.empty());
            return;
        }
        FUZZ_CHECK(effect && parsed);
        FUZZ_CHECK(!effect->GetTechniqueByName("no such technique"));
        FUZZ_CHECK(!effect->GetParameterByName(nullptr, "no such parameter"));
        for (const dx::EffectSource::Technique& technique : source.techniques)
            for (std::uint32_t flags : { 0u, std::uint32_t { dx::kFxDoNotSaveState } })
                RunTechnique(*effect, source, technique.name, flags);
        effect->OnLostDevice();
        effect->Release();
    }

private:
    void TestBody() override { }

    void RunTechnique(
        dx::Effect& effect, const dx::EffectSource& source, const std::string& name, std::uint32_t flags)
    {
        dx::FxHandle technique = effect.GetTechniqueByName(name.c_str());
        FUZZ_CHECK(technique);
        effect.SetTechnique(technique);
        std::uint32_t passes = 0;
        effect.Begin(&passes, flags);
        for (std::uint32_t pass = 0; pass <= passes; ++pass) {
            const gpu::Result begun = effect.BeginPass(pass);
            FUZZ_CHECK(gpu::Failed(begun) == (pass == passes));
            SetEveryParameter(effect, source);
            effect.CommitChanges();
            effect.EndPass();
        }
        effect.End();
    }

    void SetEveryParameter(dx::Effect& effect, const dx::EffectSource& source)
    {
        for (const dx::EffectSource::Param& param : source.params) {
            const char* name = param.name.c_str();
            FUZZ_CHECK(effect.GetParameterByName(nullptr, name));
            const auto count = static_cast<std::uint32_t>(param.count) + 1;
            const std::vector<dx::Matrix> matrices(count, dx::Matrix::Identity());
            const std::vector<float> floats(size_t(count) * 16, 0.5f);
            const dx::Vec4 vector { 1, 2, 3, 4 };
            effect.SetMatrix(name, matrices.data());
            effect.SetMatrixArray(name, matrices.data(), count);
            effect.SetVector(name, &vector);
            effect.SetFloat(name, 0.25f);
            effect.SetFloatArray(effect.GetParameterByName(nullptr, name), floats.data(), count * 16);
            effect.SetInt(name, 7);
            effect.SetBool(name, true);
            effect.SetTexture(name, texture_);
            const std::vector<float>* values = effect.GetValues(effect.GetParameterByName(nullptr, name));
            FUZZ_CHECK(values);
        }
    }

    gpu::Texture* texture_ = nullptr;
};

} // namespace

FUZZ_TARGET(fuzz::RunOnFixture<EffectRun>)
