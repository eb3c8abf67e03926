#pragma once

#include "core/system_context.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/shader_effect.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/recording_backend.h"
#include "platform/os/window.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

// The game's graphics manager for a frame benchmark, run in the build's game folder (whose
// data/Data1.dat holds the effects and the demo models): on GL through SDL's offscreen driver
// without pacing, or on the recording backend. The start-up shader effects are loaded and
// cameras 0 (2D) and 1 (3D) are allocated. Objects that use the device must go before it.
class BenchDevice {
public:
    explicit BenchDevice(bool gl)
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
        Camera ortho;
        ortho.SetOrtho2D();
        AllocateCamera(ortho);
        Camera perspective;
        AllocateCamera(perspective);
        GetCameras()[1].SetDefault3D(0.7853982f);
        ok_ = true;
    }

    ~BenchDevice()
    {
        cGraphicsManager& gm = g_graphicsManager;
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

    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    bool ok() const { return ok_; }
    gpu::Device* device() const { return g_graphicsManager.device; }

    // Camera 1 at eye, looking at the point.
    void LookAt(const dx::Vec3& eye, const dx::Vec3& at)
    {
        Camera& c = GetCameras()[1];
        c.eye = eye;
        c.view = dx::MatrixLookAtLH(eye, at, { 0, 1, 0 });
    }

    // One frame of the manager with camera 0's transforms; the recording's logs are dropped
    // so they do not grow from frame to frame.
    void RenderFrame()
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
    bool ok_ = false;
};

// Measures Scene::Frame on a scene made for GL or for the recording backend; a scene that
// could not be set up skips the benchmark with the reason given.
template <typename Scene> void MeasureFrames(benchmark::State& state, bool gl, const char* unavailable)
{
    Scene scene(gl);
    if (!scene.ok()) {
        state.SkipWithError(unavailable);
        return;
    }
    for (auto _ : state)
        scene.Frame();
}
