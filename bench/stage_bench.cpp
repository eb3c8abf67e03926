#include "bench_device.h"
#include "graphics/model_data.h"
#include "graphics/xmodel.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// One frame of a demo stage with twenty characters of the demo's models on it, seen from
// where the follow camera stands behind the player (105 back, 38 up): every character posed
// and drawn, the stage drawn as a static mesh. Target on GL at 1280 x 720: well under the
// 16.7 ms of a frame at 60 Hz.

namespace {

constexpr const char* kStages[] = { "model/map/town/town.x", "model/map/fild2/fild11_0.x",
    "model/grand/grand.x", "model/map/dan6/fild10_1.x" };
constexpr const char* kCharacters[] = { "model/jus/jus.x", "model/hime/hime.x",
    "model/enemy/tekinightR/tekinight.x", "model/enemy/kabo/kabo.x", "model/enemy/koumori/koumori.x",
    "model/enemy/tunousagi/tunousagi.x", "model/enemy/hebi/hebi.x", "model/enemy/eyes/eyes.x",
    "model/enemy/tensi/tensi.x", "model/enemy/maou/maou.x" };
constexpr int kCrowd = 20;

class StageScene {
public:
    StageScene(bool gl, int stage)
        : device_(gl)
    {
        if (!device_.ok())
            return;
        ShaderEffect* skinned = GetShaderEffects().Get("effect/skinnedmesh.fx");
        if (!skinned->effect || gpu::Failed(models_.AddModel(device_.device(), kStages[stage], 0)))
            return;
        for (const char* c : kCharacters)
            if (gpu::Failed(models_.AddModel(device_.device(), c, 1)))
                return;
        objects_.push_back(std::make_unique<cXmodel>());
        objects_.back()->AttachModel(device_.device(), models_.at(0).model.get());
        objects_.back()->mapFlag = 1;
        for (int i = 0; i < kCrowd; ++i) {
            auto x = std::make_unique<cXmodel>();
            x->AttachModel(device_.device(), models_.at(1 + i % std::size(kCharacters)).model.get());
            x->skinnedEffect = skinned;
            x->position = { float(i % 5) * 30 - 60, 0, float(i / 5) * 30, 1 };
            x->SetMotion(i % 2, 0.5f);
            objects_.push_back(std::move(x));
        }
        device_.LookAt({ 0, 38, -105 }, { 0, 8, 0 });
        ok_ = true;
    }
    ~StageScene()
    {
        objects_.clear();
        models_.Clear();
    }
    bool ok() const { return ok_; }

    void Frame()
    {
        for (auto& x : objects_)
            x->Update(device_.device());
        device_.RenderFrame();
    }

private:
    BenchDevice device_;
    ModelList models_;
    std::vector<std::unique_ptr<cXmodel>> objects_;
    bool ok_ = false;
};

void GlStageFrame(benchmark::State& state)
{
    const int stage = static_cast<int>(state.range(0));
    StageScene scene(true, stage);
    if (!scene.ok()) {
        state.SkipWithError("no graphics device or no demo data (build game_data first)");
        return;
    }
    state.SetLabel(kStages[stage]);
    for (auto _ : state)
        scene.Frame();
}

} // namespace

BENCHMARK(GlStageFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
