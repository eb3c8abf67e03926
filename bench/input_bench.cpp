#include "core/input_devices.h"
#include "core/system_context.h"

#include <benchmark/benchmark.h>

namespace {

// One frame of input work: poll the devices, copy the keys, edges and repeat, store the
// mouse and joystick copies.
void BM_InputFrame(benchmark::State& state)
{
    if (!CreateInputDevices()) {
        state.SkipWithError("input devices cannot be created");
        return;
    }
    auto& context = GetSystemContext();
    for (auto _ : state) {
        PollInput();
        const auto& copies = GetInputFrameCopies();
        context.keys = copies.keys;
        context.UpdateInput();
        context.mouse = copies.mouse;
        context.joystick = copies.joystick;
        benchmark::DoNotOptimize(IsZTriggered());
    }
    ReleaseInputDevices();
}
BENCHMARK(BM_InputFrame);

} // namespace
