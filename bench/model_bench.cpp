/*
 * Times a crowd on the recording backend and on GL. Crowd's constructor loads the model once and
 * attaches each character to it, with its own position and motion value. Frame then updates the
 * characters before the device renders, so a frame's cost holds the posing as well as the drawing.
 */
#include "bench_device.h"
#include "graphics/model_data.h"
#include "graphics/xmodel.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// One frame of 30 walking skinned characters: each posed (world matrix, motion blend,
// frame matrices) and drawn through the skinned-mesh effect.

namespace {

constexpr int kCharacters = 30;

// The characters share one load of the demo player model from the archive.
class Crowd {
public:
    explicit Crowd(bool gl)
        : device_(gl)
    {
        if (!device_.ok())
            return;
        ShaderEffect* skinned = GetShaderEffects().Get("effect/skinnedmesh.fx");
        // The effect is checked first, so without it the model is not loaded and ok() stays false.
        if (!skinned->effect || gpu::Failed(models_.AddModel(device_.device(), "model/jus/jus.x", 1)))
            return;
        device_.LookAt({ 0, 60, -160 }, { 0, 10, 0 });
        for (int i = 0; i < kCharacters; ++i) {
            auto x = std::make_unique<cXmodel>();
            x->AttachModel(device_.device(), models_.at(0).model.get());
            x->skinnedEffect = skinned;
            // Six columns and five rows, 30 units apart: character 8 is in column 2, row 1, at x
            // -15, z -30.
            x->position = { float(i % 6) * 30 - 75, 0, float(i / 6) * 30 - 60, 1 };
            // The second argument runs from 0.5 to 0.79, different for each character.
            x->SetMotion(1, 0.5f + 0.01f * i);
            characters_.push_back(std::move(x));
        }
        ok_ = true;
    }
    ~Crowd()
    {
        // The characters were attached through a raw pointer to the model that models_ holds, so
        // they go first.
        characters_.clear();
        models_.Clear();
    }
    bool ok() const { return ok_; }

    void Frame()
    {
        for (auto& x : characters_)
            x->Update(device_.device());
        device_.RenderFrame();
    }

private:
    BenchDevice device_;
    ModelList models_;
    std::vector<std::unique_ptr<cXmodel>> characters_;
    bool ok_ = false;
};

constexpr const char* kNoCrowd = "no graphics device or no demo data (build game_data first)";

void RecordingCrowdFrame(benchmark::State& state)
{
    MeasureFrames<Crowd>(state, false, kNoCrowd);
}
void GlCrowdFrame(benchmark::State& state)
{
    MeasureFrames<Crowd>(state, true, kNoCrowd);
}

} // namespace

BENCHMARK(RecordingCrowdFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlCrowdFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
