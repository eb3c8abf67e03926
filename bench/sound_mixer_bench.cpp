// Mixer cost per second of audio with 35 buffers playing (30 effects and 5 music
// channels, a mix of formats and rates). Target: 10 ms or less per second of audio (1 %
// of one core).
#include "platform/audio/audio_device.h"
#include "platform/audio/manual_backend.h"
#include "platform/audio/sound_buffer.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace audio = plat::audio;

// The manual backend mixes when Render is called, so the loop times the mixing on this thread and
// needs no sound card.
static void BM_MixOneSecondOf35Sounds(benchmark::State& state)
{
    auto backend = std::make_shared<audio::ManualBackend>();
    audio::Device* device = nullptr;
    audio::Device::Open(backend, &device);
    std::vector<audio::SoundBuffer*> buffers;
    for (int i = 0; i < 35; ++i) {
        const uint16_t channels = i < 30 ? 1 : 2;
        // Buffers 9, 19 and 29 run at half the rate, all of them mono; the five stereo ones stay
        // at 44100.
        const uint32_t rate = i % 10 == 9 ? 22050 : 44100;
        const auto align = static_cast<uint16_t>(2 * channels);
        const audio::WaveFormat f { audio::kFormatPcm, channels, rate, rate * align, align, 16, 0 };
        // A size of avgBytesPerSec gives each buffer one second of sound, 176400 bytes for stereo
        // at 44100.
        const audio::BufferDesc desc { 36, 0x81E0, f.avgBytesPerSec, 0, &f };
        audio::SoundBuffer* b = nullptr;
        device->CreateSoundBuffer(desc, &b);
        void* p = nullptr;
        uint32_t n = 0;
        b->Lock(0, 0, &p, &n, nullptr, nullptr, audio::kLockEntireBuffer);
        auto* s = static_cast<int16_t*>(p);
        // n is in bytes, hence n / 2 samples. They form a sawtooth from -2000 to 1999, its start
        // shifted by the buffer's index.
        for (uint32_t k = 0; k < n / 2; ++k)
            s[k] = static_cast<int16_t>((k * 37 + i * 1000) % 4000 - 2000);
        b->Unlock(p, n, nullptr, 0);
        b->SetVolume(-(i * 100));
        // Looping keeps all 35 buffers playing however many iterations run.
        b->Play(audio::kPlayLooping);
        buffers.push_back(b);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        auto mixer = backend; // one second in device-sized callbacks
        // The step rounds up to 44 calls, 45056 frames.
        for (int done = 0; done < 44100; done += 1024)
            benchmark::DoNotOptimize(mixer->Render(1024));
    }
    state.SetLabel("per second of audio");
    // The buffers are released before the device that created them is closed.
    for (auto* b : buffers)
        b->Release();
    device->Close();
    device->Release();
}
BENCHMARK(BM_MixOneSecondOf35Sounds)->Unit(benchmark::kMillisecond);
