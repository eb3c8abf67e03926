#include "app/system_context.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/model_data.h"
#include "graphics/ordering_table.h"
#include "graphics/shader_effect.h"
#include "graphics/xmodel.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/recording_backend.h"
#include "platform/os/window.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

// One frame of 30 walking skinned characters: each posed (world matrix, motion blend,
// frame matrices) and drawn through the skinned-mesh effect.

namespace {

constexpr int kCharacters = 30;

// The game's graphics manager in the build's game folder, whose data/Data1.dat holds the
// effects and the demo models.
class Crowd {
public:
    explicit Crowd(bool gl)
    {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::filesystem::current_path(exe.parent_path().parent_path() / "game", ec);
        if (ec)
            return;
        if (gl) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            window_ = plat::CreateWindow("bench", 0, 0, 1280, 720, plat::DefWindowProc);
            GetSystemContext().window = window_;
        } else {
            gpu::GetDriverTestConfig().forceRecording = true;
        }
        cGraphicsManager& gm = g_graphicsManager;
        if (gm.CreateDevice(1280, 720, 1) != 1)
            return;
        if (gl != !dynamic_cast<gpu::RecordingBackend*>(&gm.device->backend()))
            return;
        if (auto* backend = dynamic_cast<gpu::GlBackend*>(&gm.device->backend()))
            backend->SetPacing(false);
        LoadShaderEffects();
        ShaderEffect* skinned = GetShaderEffects().Get("effect/skinnedmesh.fx");
        if (!skinned->effect || gpu::Failed(models_.AddModel(gm.device, "model/jus/jus.x", 1)))
            return;
        Camera ortho;
        ortho.SetOrtho2D();
        AllocateCamera(ortho);
        Camera perspective;
        AllocateCamera(perspective);
        Camera& c1 = GetCameras()[1];
        c1.SetDefault3D(0.7853982f);
        c1.eye = { 0, 60, -160 };
        c1.view = dx::MatrixLookAtLH(c1.eye, { 0, 10, 0 }, { 0, 1, 0 });
        for (int i = 0; i < kCharacters; ++i) {
            auto x = std::make_unique<cXmodel>();
            x->AttachModel(gm.device, models_.at(0).model.get());
            x->skinnedEffect = skinned;
            x->position = { float(i % 6) * 30 - 75, 0, float(i / 6) * 30 - 60, 1 };
            x->SetMotion(1, 0.5f + 0.01f * i);
            characters_.push_back(std::move(x));
        }
        ok_ = true;
    }
    ~Crowd()
    {
        cGraphicsManager& gm = g_graphicsManager;
        characters_.clear();
        models_.Clear();
        gm.ReleaseAllSprites();
        gm.ReleaseAllTextures();
        gm.spriteEffect = nullptr;
        GetShaderEffects().Clear();
        gm.Release();
        for (int i = 0; i < kCameraCount; ++i)
            GetCameras()[i].active = 0;
        GetSystemContext().window = nullptr;
        plat::ReleaseWindow(window_);
        gpu::GetDriverTestConfig() = {};
    }
    bool ok() const { return ok_; }

    void Frame()
    {
        cGraphicsManager& gm = g_graphicsManager;
        for (auto& x : characters_)
            x->Update(gm.device);
        const Camera& c = GetCameras()[0];
        gm.device->SetTransform(gpu::TransformType::View, &c.view);
        gm.device->SetTransform(gpu::TransformType::Projection, &c.projection);
        gm.RenderFrame();
        if (auto* log = dynamic_cast<gpu::RecordingBackend*>(&gm.device->backend()))
            log->ClearLogs();
    }

private:
    plat::Window* window_ = nullptr;
    ModelList models_;
    std::vector<std::unique_ptr<cXmodel>> characters_;
    bool ok_ = false;
};

void CrowdBench(benchmark::State& state, bool gl)
{
    Crowd crowd(gl);
    if (!crowd.ok()) {
        state.SkipWithError("no graphics device or no demo data (build game_data first)");
        return;
    }
    for (auto _ : state)
        crowd.Frame();
}

void RecordingCrowdFrame(benchmark::State& state)
{
    CrowdBench(state, false);
}
void GlCrowdFrame(benchmark::State& state)
{
    CrowdBench(state, true);
}

} // namespace

BENCHMARK(RecordingCrowdFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlCrowdFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
