#pragma once

// A streamer on a manual backend with ticks run by hand: each Step renders 100 ms of
// output and then runs one worker tick, so time is simply the number of steps.
#include "platform/audio/audio_device.h"
#include "platform/audio/manual_backend.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_fixtures.h"
#include "sound/sound_streamer.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace soundtest {

inline constexpr int kStepFrames = 4410;

inline Dix::sp<Dix::PCMDecoder> DecoderFor(const Bytes& encoded)
{
    Dix::sp<Dix::OggVorbisMemory> source;
    source.Reset(new Dix::OggVorbisMemory(encoded.data(), static_cast<int32_t>(encoded.size()), "fixture"));
    Dix::sp<Dix::PCMDecoder> decoder;
    decoder.Reset(new Dix::OggDecoder(source));
    return decoder;
}

class StreamerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::audio::Succeeded(plat::audio::Device::Open(backend_, &raw_)));
        device_.Reset(raw_);
        streamer_.SetDevice(device_);
    }
    void TearDown() override
    {
        raw_->Close();
        raw_->Release();
    }

    bool Load(const Bytes& encoded) { return streamer_.SetDecoder(DecoderFor(encoded)); }

    void Step(Dix::SoundStreamer& s)
    {
        const auto out = backend_->Render(kStepFrames);
        mixed_.insert(mixed_.end(), out.begin(), out.end());
        s.Tick();
    }
    void Step() { Step(streamer_); }

    // Steps until the streamer stops; the audio time in seconds, or -1 after `limit`.
    double RunToStop(double limit = 4.0)
    {
        for (int n = 1; n <= static_cast<int>(limit * 10); ++n) {
            Step();
            if (streamer_.State() == Dix::SoundStreamer::kStateStopped)
                return n / 10.0;
        }
        return -1;
    }

    int32_t BufferVolume()
    {
        int32_t v = 1;
        streamer_.Buffer()->GetVolume(&v);
        return v;
    }

    // The buffer's whole content.
    Bytes BufferBytes()
    {
        auto* b = streamer_.Buffer();
        void* p = nullptr;
        uint32_t n = 0;
        b->Lock(0, 0, &p, &n, nullptr, nullptr, plat::audio::kLockEntireBuffer);
        Bytes out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
        b->Unlock(p, n, nullptr, 0);
        return out;
    }

    std::shared_ptr<plat::audio::ManualBackend> backend_ = std::make_shared<plat::audio::ManualBackend>();
    plat::audio::Device* raw_ = nullptr;
    Dix::Com_ptr<plat::audio::Device> device_;
    Dix::SoundStreamer streamer_ { Dix::WorkerMode::Manual };
    std::vector<int16_t> mixed_;
};

// 16-bit samples of PCM bytes.
inline std::vector<int16_t> Samples(const Bytes& pcm)
{
    std::vector<int16_t> s(pcm.size() / 2);
    std::memcpy(s.data(), pcm.data(), s.size() * 2);
    return s;
}

} // namespace soundtest
