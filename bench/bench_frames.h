#pragma once

#include "app/frame_loop.h"
#include "bench_device.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <fstream>
#include <string>
#include <time.h>
#include <vector>

// Whole frames of a scene run through the system update on a BenchDevice, each part timed on
// its own:
//   update  the game's own code (the system update with its tasks);
//   render  RenderFrame: the game's draw code and the device layer turning it into GL calls,
//           Mesa binning them, and the present;
//   finish  what rasterising is still to do after the present (glFinish);
// render_cpu is the main thread's CPU time in RenderFrame (the draw submission: the game's and
// the device layer's code and Mesa's on that thread); the rest of render is the wait for
// llvmpipe's rasterising threads; process_cpu counts every thread.

namespace benchframes {

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM"), -1 when it cannot be read.
inline double StatusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(key + ":"))
            return std::atof(line.c_str() + key.size() + 1) / 1024.0;
    return -1.0;
}

// Starts the peak resident memory afresh from the current one.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Milliseconds of a clock: the monotonic one, or the CPU time of this thread or of every
// thread of the process (llvmpipe rasterises on threads of its own). <chrono> is left out: its
// unit names do not convert to the game's execution character set.
inline double Milliseconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

} // namespace benchframes

struct FrameParts {
    double update = 0.0;
    double render = 0.0;
    double finish = 0.0;
    double renderCpu = 0.0;
    double processCpu = 0.0;
    double whole() const { return update + render + finish; }
};

// One frame's parts: `update`, then `render` with its present, then on GL glFinish, so that
// the frame's rasterising is inside it.
template <typename Update, typename Render> FrameParts TimeParts(Update&& update, Render&& render, bool gl)
{
    using namespace benchframes;
    const double processStart = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    const double start = Milliseconds(CLOCK_MONOTONIC);
    update();
    const double updated = Milliseconds(CLOCK_MONOTONIC);
    const double renderStart = Milliseconds(CLOCK_THREAD_CPUTIME_ID);
    render();
    const double renderEnd = Milliseconds(CLOCK_THREAD_CPUTIME_ID);
    const double rendered = Milliseconds(CLOCK_MONOTONIC);
    if (gl)
        glFinish();
    const double finished = Milliseconds(CLOCK_MONOTONIC);
    FrameParts parts;
    parts.update = updated - start;
    parts.render = rendered - updated;
    parts.renderCpu = renderEnd - renderStart;
    parts.finish = finished - rendered;
    parts.processCpu = Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    return parts;
}

// One frame of the game with these keys down: the system update and the render.
inline FrameParts TimeFrame(BenchDevice& device, bool gl, const plat::input::KeyboardState& keys)
{
    return TimeParts([&] { UpdateSystem(keys, {}, {}); }, [&] { device.RenderFrame(); }, gl);
}

// The counters of the frames measured: the whole frame's p50 and p99, the mean of each part,
// and the resident memory after the frames (rss_mb) and at its peak since it was last started
// afresh (peak_rss_mb).
inline void ReportFrames(benchmark::State& state, const std::vector<FrameParts>& frames)
{
    if (frames.empty())
        return;
    std::vector<double> whole;
    FrameParts sum;
    for (const FrameParts& f : frames) {
        whole.push_back(f.whole());
        sum.update += f.update;
        sum.render += f.render;
        sum.finish += f.finish;
        sum.renderCpu += f.renderCpu;
        sum.processCpu += f.processCpu;
    }
    const auto n = static_cast<double>(whole.size());
    std::sort(whole.begin(), whole.end());
    const auto at = [&](double q) { return whole[std::min(whole.size() - 1, std::size_t(q * n))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["update_ms"] = sum.update / n;
    state.counters["render_ms"] = sum.render / n;
    state.counters["finish_ms"] = sum.finish / n;
    state.counters["render_cpu_ms"] = sum.renderCpu / n;
    state.counters["process_cpu_ms"] = sum.processCpu / n;
    state.counters["rss_mb"] = benchframes::StatusMegabytes("VmRSS");
    state.counters["peak_rss_mb"] = benchframes::StatusMegabytes("VmHWM");
}

// Runs the benchmark's frames of a scene (a type with Frame() and parts()) and reports them.
template <typename Scene> void MeasureFrames(benchmark::State& state, Scene& scene)
{
    std::vector<FrameParts> frames;
    for (auto _ : state) {
        scene.Frame();
        frames.push_back(scene.parts());
    }
    ReportFrames(state, frames);
}
