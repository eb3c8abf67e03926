#include "app/system_context.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/ordering_table.h"
#include "graphics/shader_effect.h"
#include "graphics/sprite_ops.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/recording_backend.h"
#include "platform/os/window.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

// One frame of 1,024 textured sprites and 200 registered 3D objects.

namespace {

constexpr int kSprites = 1024;
constexpr int kObjects = 200;

// A small untextured square of the 3D scene.
class Square : public cOt, public cBase {
public:
    explicit Square(float x)
        : x(x)
    {
        GetOrderingTable().Register(this, registration, flags);
        drawListKind = 2;
        cameraDistance = x;
    }
    ~Square() override { GetOrderingTable().Remove(this); }
    void Draw() override
    {
        struct V {
            float x, y, z;
            uint32_t c;
        } v[4] = { { x - 5, 5, 0, 0xFF4080FF }, { x + 5, 5, 0, 0xFF4080FF }, { x - 5, -5, 0, 0xFF4080FF },
            { x + 5, -5, 0, 0xFF4080FF } };
        gpu::Device* d = g_graphicsManager.device;
        d->SetFVF(gpu::kFvfXyz | gpu::kFvfDiffuse);
        d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, v, sizeof(V));
    }
    float x;
    cOt* registration = nullptr;
};

// The frame of the game's graphics manager, run in the build's game folder (whose
// data/Data1.dat holds the effect files), with one 32 x 32 texture made in memory.
class Scene {
public:
    explicit Scene(bool gl)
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
        if (!GetShaderEffects().Find("effect/basic.fx")->effect)
            return;
        Camera ortho;
        ortho.SetOrtho2D();
        AllocateCamera(ortho);
        Camera perspective;
        AllocateCamera(perspective);
        Camera& c1 = GetCameras()[1];
        c1.SetDefault3D(0.7853982f);
        c1.eye = { 0, 0, -600 };
        c1.view = dx::MatrixLookAtLH(c1.eye, { 0, 0, 0 }, { 0, 1, 0 });
        gm.matrix2D = dx::MatrixTranslation(-640, -360, 0);
        static const char name[] = "bench";
        TextureSlot& slot = gm.textureSlots[1];
        slot.name = name;
        gm.device->CreateTexture(32, 32, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &slot.texture);
        for (int i = 0; i < kSprites; ++i) {
            CreateSpriteQuad(i, 0, 0, 32, 32, 1);
            gm.spriteSlots[i].priority = (i * 7919) % 8000;
            gm.spriteSlots[i].blendMode = kBlendAlpha;
            gm.BuildSpriteStateBlock(i);
            SetSpritePosition(i, float((i * 37) % 1248), float((i * 53) % 688));
        }
        for (int i = 0; i < kObjects; ++i)
            squares_.push_back(std::make_unique<Square>(float(i * 6 - 600)));
        ok_ = true;
    }
    ~Scene()
    {
        cGraphicsManager& gm = g_graphicsManager;
        squares_.clear();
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
        const Camera& c = GetCameras()[0];
        gm.device->SetTransform(gpu::TransformType::View, &c.view);
        gm.device->SetTransform(gpu::TransformType::Projection, &c.projection);
        gm.RenderFrame();
        if (auto* log = dynamic_cast<gpu::RecordingBackend*>(&gm.device->backend()))
            log->ClearLogs();
    }

private:
    plat::Window* window_ = nullptr;
    std::vector<std::unique_ptr<Square>> squares_;
    bool ok_ = false;
};

void FrameBench(benchmark::State& state, bool gl)
{
    Scene scene(gl);
    if (!scene.ok()) {
        state.SkipWithError("no graphics device");
        return;
    }
    for (auto _ : state)
        scene.Frame();
}

void RecordingFrame(benchmark::State& state)
{
    FrameBench(state, false);
}
void GlFrame(benchmark::State& state)
{
    FrameBench(state, true);
}

} // namespace

BENCHMARK(RecordingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(GlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
