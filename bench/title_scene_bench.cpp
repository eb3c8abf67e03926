// One whole frame of the title on GL (Mesa's llvmpipe without a GPU) at 1280 x 720, with the
// demo's own images (the built Data1.dat): the system update with the title task (its mask and
// prompt pulsing frame by frame), then the render and its present, unpaced, and glFinish so that
// the frame's rasterising is inside it. The clock stands still 8 s after the title's start (its
// smoke and sparks have formed, as the game shows them) and the run-time generator starts from
// a fixed seed, so every run draws the same frames. Each frame's parts are timed on their own
// (bench_frames.h); the counters are ReportFrames', the peak resident memory counted from the
// title's set-up on. The same frames on the recording backend give the game's own code.
//
//   taskset -c 0-3 build/bench/title_scene_bench --benchmark_filter=GlTitleFrame
#include "bench_device.h"
#include "bench_frames.h"
#include "core/task.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"
#include "scenes/scene_tasks.h"
#include "scenes/title_scene.h"
#include "ui/fade_overlay.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

constexpr std::uint32_t kStartMs = 5000;
// The title's frames from this far in, as scripts/bench-title measures them.
constexpr std::uint32_t kShownMs = 8000;
// Frames at 60 Hz until the clock stops, then frames at the stopped clock before measuring.
constexpr int kRunUpFrames = 40;
constexpr int kWarmUpFrames = 60;

// The title task of a fresh start on the built archive, its clock stopped once it is shown.
class TitleScene {
public:
    explicit TitleScene(bool gl)
        : device_(gl)
        , gl_(gl)
    {
        if (!device_.ok())
            return;
        plat::SetClockSource({ [this] { return now_; }, [this](std::uint32_t ms) { now_ += ms; } });
        benchframes::ResetPeakMemory();
        SystemContext& context = GetSystemContext();
        context.graphics = &g_graphicsManager;
        context.screenWidth = 1280;
        context.screenHeight = 720;
        GetFadeOverlay().Setup();
        plat::CrtSrand(7);
        InitTasks();
        CreateTask(0, TitleTask);
        for (int f = 0; f < kRunUpFrames; ++f) {
            Frame();
            now_ += 1000 / 60;
        }
        now_ = kStartMs + kShownMs;
        for (int f = 0; f < kWarmUpFrames; ++f)
            Frame();
        const auto* title = static_cast<const cTitleScene*>(GetTaskScene(&GetTaskPool()->slots[0]));
        ok_ = title && title->state == 3 && !GetFadeOverlay().IsBusy();
    }

    ~TitleScene()
    {
        if (GetTaskPool())
            ShutdownTasks();
        GetFadeOverlay().sprite.Release();
        GetSystemContext().graphics = nullptr;
        plat::ResetClockSource();
    }

    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    bool ok() const { return ok_; }
    void Frame() { parts_ = TimeFrame(device_, gl_, {}); }
    const FrameParts& parts() const { return parts_; }

private:
    BenchDevice device_;
    bool gl_;
    std::uint32_t now_ = kStartMs;
    bool ok_ = false;
    FrameParts parts_;
};

void MeasureTitleFrames(benchmark::State& state, bool gl)
{
    TitleScene scene(gl);
    if (!scene.ok()) {
        state.SkipWithError("no title shown (build game_data; GL needs SDL's offscreen driver and EGL)");
        return;
    }
    MeasureFrames(state, scene);
}

void GlTitleFrame(benchmark::State& state)
{
    MeasureTitleFrames(state, true);
}

void RecordingTitleFrame(benchmark::State& state)
{
    MeasureTitleFrames(state, false);
}

} // namespace

BENCHMARK(GlTitleFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);
BENCHMARK(RecordingTitleFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);
