// Deleting the sound channels with all 35 workers running: each worker is woken from its
// 100 ms sleep instead of being waited for, so this stays far below 35 sleeps.
#include "graphics/texture_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/manual_backend.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "sound_generated_files.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DeleteChannelsWith35Workers(benchmark::State& state)
{
    auto backend = std::make_shared<plat::audio::ManualBackend>();
    plat::audio::Device* device = nullptr;
    plat::audio::Device::Open(backend, &device);
    GetTextureManager().OggCache().SetMemberReader(ReadGeneratedSound);
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<cSoundManager>(Dix::WorkerMode::Thread);
        manager->PreloadSe(device);
        for (int i = 0; i < cSoundManager::kSeChannels; ++i)
            manager->PlaySeAndStart(g_seFileTable[i % kSeFileCount]);
        for (int i = 0; i < cSoundManager::kBgmChannels; ++i)
            manager->OpenFreeBgm(g_bgmFileTable[i]);
        state.ResumeTiming();
        manager->DeleteChannels();
    }
    GetTextureManager().ClearOggCache();
    device->Close();
    device->Release();
}

} // namespace

BENCHMARK(BM_DeleteChannelsWith35Workers)->Unit(benchmark::kMillisecond)->Iterations(10);
