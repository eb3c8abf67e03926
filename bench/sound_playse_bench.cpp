// Main-thread cost of starting a sound effect: PlaySe cuts off what plays on the next
// channel, loads the effect from the sound cache and starts it. Target: 1 ms or less.
#include "graphics/texture_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/manual_backend.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "sound_generated_files.h"

#include <benchmark/benchmark.h>

namespace {

// Names are played in turn, wrapping round at count, so count must be that of the array and above
// zero.
void PlayEffects(benchmark::State& state, const char* const* names, int count)
{
    auto backend = std::make_shared<plat::audio::ManualBackend>();
    plat::audio::Device* device = nullptr;
    plat::audio::Device::Open(backend, &device);
    // Set before PreloadSe, so that the effects are read from the build's generated files.
    GetTextureManager().OggCache().SetMemberReader(ReadGeneratedSound);
    {
        // The inner block destroys the manager before the cache is cleared and the device closed.
        cSoundManager manager(Dix::WorkerMode::Thread);
        manager.PreloadSe(device);
        // Only the first name is checked. No return is needed: after SkipWithError the loop below
        // runs no iterations, and the clean-up still happens.
        if (!GetTextureManager().FindOggMemory(names[0])->IsReady())
            state.SkipWithError("the generated effects are missing: build the sound_assets target");
        int i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(manager.PlaySeAndStart(names[i++ % count]));
    }
    GetTextureManager().ClearOggCache();
    device->Close();
    device->Release();
}

void BM_PlaySeShortEffects(benchmark::State& state)
{
    // The count passed below must match this list.
    const char* names[] = { "se/Hit.ogg", "se/sword.ogg", "se/se_kagemusica_system27.ogg", "se/Coin.ogg" };
    PlayEffects(state, names, 4);
}

void BM_PlaySeAllEffects(benchmark::State& state)
{
    // Filled from the whole effect table, so an effect added there is measured too.
    const char* names[kSeFileCount];
    for (int i = 0; i < kSeFileCount; ++i)
        names[i] = g_seFileTable[i];
    PlayEffects(state, names, kSeFileCount);
}

} // namespace

BENCHMARK(BM_PlaySeShortEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaySeAllEffects)->Unit(benchmark::kMillisecond);
