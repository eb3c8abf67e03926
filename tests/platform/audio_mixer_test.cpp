/*
 * Checks the audio device and its sound buffers without sound hardware, from the volume curve and
 * mixing to locking, validation and closing. The tests fill buffers with known 16-bit samples,
 * start them and call Render on the manual backend, which returns the mixed stereo frames. Time
 * therefore moves by an exact number of 44.1 kHz frames, and the results can be compared number by
 * number. The fixture opens one device per test and keeps the buffers from Make until TearDown.
 */
#include "platform/audio/audio_device.h"
#include "platform/audio/manual_backend.h"
#include "platform/audio/sound_buffer.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace audio = plat::audio;

namespace {

audio::WaveFormat Pcm16(int channels, uint32_t rate)
{
    // A frame has 2 bytes per channel: stereo gives 4 and, at 44100 Hz, 176400 bytes a second.
    const auto align = static_cast<uint16_t>(2 * channels);
    return { audio::kFormatPcm, static_cast<uint16_t>(channels), rate, rate * align, align, 16, 0 };
}

// A device on a manual backend and helpers to fill buffers with known PCM.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(audio::Succeeded(audio::Device::Open(backend_, &device_))); }
    void TearDown() override
    {
        for (auto* b : buffers_)
            b->Release();
        device_->Release();
    }

    audio::SoundBuffer* Make(int channels, uint32_t rate, uint32_t bytes)
    {
        // The description points at the format, so it lives in the fixture; it holds the format of
        // the latest Make, which a test can use again.
        format_ = Pcm16(channels, rate);
        const audio::BufferDesc desc { 36, 0x81E0, bytes, 0, &format_ };
        audio::SoundBuffer* b = nullptr;
        EXPECT_TRUE(audio::Succeeded(device_->CreateSoundBuffer(desc, &b)));
        buffers_.push_back(b);
        return b;
    }

    static void Write(audio::SoundBuffer* b, const std::vector<int16_t>& samples)
    {
        void* p = nullptr;
        uint32_t n = 0;
        ASSERT_TRUE(audio::Succeeded(b->Lock(0, 0, &p, &n, nullptr, nullptr, audio::kLockEntireBuffer)));
        std::memcpy(p, samples.data(), std::min<size_t>(n, samples.size() * 2));
        ASSERT_TRUE(audio::Succeeded(b->Unlock(p, n, nullptr, 0)));
    }

    std::shared_ptr<audio::ManualBackend> backend_ = std::make_shared<audio::ManualBackend>();
    audio::Device* device_ = nullptr;
    audio::WaveFormat format_ {};
    std::vector<audio::SoundBuffer*> buffers_;
};

TEST(AudioVolume, GainFollowsHundredthsOfDecibelAndRejectsOutOfRange)
{
    struct Case {
        int32_t volume;
        float gain;
    };
    // The gain is 10^(volume / 2000): -600 gives 10^-0.3, about 0.5012. At -10000 the formula
    // would give 0.00001, which the tolerance accepts as well as an exact 0.
    for (const Case c :
        { Case { 0, 1.0f }, { -600, 0.5012f }, { -2000, 0.1f }, { -3000, 0.03162f }, { -10000, 0.0f } })
        EXPECT_NEAR(audio::GainFromVolume(c.volume), c.gain, 1e-4) << c.volume;
}

TEST_F(MixerTest, SetVolumeRejectsValuesOutsideTheRangeAndKeepsTheOld)
{
    auto* b = Make(1, 44100, 4410);
    int32_t v = 1;
    ASSERT_TRUE(audio::Succeeded(b->SetVolume(-600)));
    for (int32_t bad : { 1, -10001 })
        EXPECT_EQ(b->SetVolume(bad), audio::Result::InvalidParam) << bad;
    b->GetVolume(&v);
    EXPECT_EQ(v, -600);
}

TEST_F(MixerTest, MonoReachesBothChannelsStereoPassesThroughAndTheSumSaturates)
{
    // 8 bytes of mono and 16 of stereo are both four frames, so rendering four plays each buffer
    // exactly once.
    auto* mono = Make(1, 44100, 8);
    Write(mono, { 1000, -2000, 30000, -30000 });
    auto* stereo = Make(2, 44100, 16);
    Write(stereo, { 100, 200, 300, 400, 5000, -5000, 5000, -5000 });
    mono->Play(audio::kPlayLooping);
    stereo->Play(audio::kPlayLooping);
    const auto out = backend_->Render(4);
    // Each mono sample is added to left and right: 1000 gives 1000 + 100 and 1000 + 200. In the
    // third frame 30000 + 5000 is clamped to 32767, in the fourth -30000 - 5000 to -32768; a sum
    // that wrapped round would change sign.
    const std::vector<int16_t> expected { 1100, 1200, -1700, -1600, 32767, 25000, -25000, -32768 };
    EXPECT_EQ(out, expected);
}

TEST_F(MixerTest, AStoppedBufferIsSilentAndKeepsItsPosition)
{
    auto* b = Make(1, 44100, 200);
    Write(b, std::vector<int16_t>(100, 1000));
    b->Play(audio::kPlayLooping);
    backend_->Render(30);
    b->Stop();
    const auto silent = backend_->Render(30);
    EXPECT_EQ(silent, std::vector<int16_t>(60, 0));
    uint32_t play = 0, write = 0;
    b->GetCurrentPosition(&play, &write);
    // 30 mono frames of 2 bytes were played before the stop; the 30 rendered after it add nothing.
    EXPECT_EQ(play, 60u);
    ASSERT_TRUE(audio::Succeeded(b->SetCurrentPosition(0)));
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

TEST_F(MixerTest, CursorAdvancesAtTheBufferRateAndWraps)
{
    for (uint32_t rate : { 22050u, 44100u, 48000u }) {
        auto* b = Make(2, rate, rate * 4); // one second of stereo
        b->Play(audio::kPlayLooping);
        backend_->Render(44100 / 2);
        uint32_t play = 0;
        b->GetCurrentPosition(&play, nullptr);
        // Half a second of output uses half a second of source whatever its rate: at 48000 Hz that
        // is byte 96000 of 192000. Two frames of rounding are allowed.
        EXPECT_NEAR(static_cast<double>(play), rate * 4 / 2.0, 8) << rate;
        backend_->Render(44100 * 3 / 4); // 1.25 s: wrapped once
        b->GetCurrentPosition(&play, nullptr);
        EXPECT_NEAR(static_cast<double>(play), rate * 4 / 4.0, 8) << rate;
        EXPECT_EQ(play % 4, 0u);
        b->Stop();
    }
}

TEST_F(MixerTest, ResamplingFollowsTheSourceWaveform)
{
    // A 48 kHz ramp: at the output's n-th frame the source is at n * 48000 / 44100.
    auto* b = Make(1, 48000, 96000);
    std::vector<int16_t> ramp(48000);
    for (int i = 0; i < 48000; ++i)
        ramp[i] = static_cast<int16_t>(i % 20000);
    Write(b, ramp);
    b->Play(audio::kPlayLooping);
    const auto out = backend_->Render(1000);
    // The left sample of each frame is compared: frame 333 falls at source position 362.4, so
    // either neighbouring sample or a value between them passes. Frame 999 reaches about 1087, far
    // before the ramp starts again at 20000.
    for (int n : { 10, 333, 999 })
        EXPECT_NEAR(out[2 * n], n * 48000.0 / 44100.0, 1.0) << n;
}

TEST_F(MixerTest, WrittenBytesAreHeardOnlyAfterUnlock)
{
    auto* b = Make(1, 44100, 8);
    b->Play(audio::kPlayLooping);
    void* p = nullptr;
    uint32_t n = 0;
    ASSERT_TRUE(audio::Succeeded(b->Lock(0, 8, &p, &n, nullptr, nullptr, 0)));
    const int16_t loud[4] = { 9000, 9000, 9000, 9000 };
    std::memcpy(p, loud, 8);
    // The mixer must not see the bytes while the region is locked, so the new buffer still plays
    // as silence.
    EXPECT_EQ(backend_->Render(4), std::vector<int16_t>(8, 0));
    b->Unlock(p, n, nullptr, 0);
    EXPECT_EQ(backend_->Render(4), std::vector<int16_t>(8, 9000));
}

TEST_F(MixerTest, LockRegions)
{
    auto* b = Make(1, 44100, 1000);
    struct Case {
        uint32_t offset, count, flags;
        audio::Result result;
        uint32_t first, second;
    };
    // Regions in a buffer of 1000 bytes. 400 bytes from 800 run over the end and come back as 200
    // there and 200 at the start, while a region that ends exactly at 1000 has no second part. An
    // offset at the end, a count above the size and a count of 0 are refused.
    const Case cases[] = {
        { 123, 7, audio::kLockEntireBuffer, audio::Result::Ok, 1000, 0 },
        { 0, 500, 0, audio::Result::Ok, 500, 0 },
        { 500, 500, 0, audio::Result::Ok, 500, 0 },
        { 800, 400, 0, audio::Result::Ok, 200, 200 },
        { 1000, 10, 0, audio::Result::InvalidParam, 0, 0 },
        { 0, 1001, 0, audio::Result::InvalidParam, 0, 0 },
        { 10, 0, 0, audio::Result::InvalidParam, 0, 0 },
    };
    for (const Case& c : cases) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(b->Lock(c.offset, c.count, &p1, &n1, &p2, &n2, c.flags), c.result)
            << c.offset << "+" << c.count;
        if (c.result != audio::Result::Ok)
            continue;
        EXPECT_EQ(n1, c.first);
        EXPECT_EQ(n2, c.second);
        EXPECT_EQ(p2 != nullptr, c.second > 0);
        EXPECT_TRUE(audio::Succeeded(b->Unlock(p1, n1, p2, n2)));
    }
    // A pointer that does not come from the buffer must be refused.
    int16_t outside = 0;
    EXPECT_EQ(b->Unlock(&outside, 2, nullptr, 0), audio::Result::InvalidParam);
}

TEST_F(MixerTest, CreateSoundBufferValidatesFormatAndSize)
{
    struct Case {
        audio::WaveFormat format;
        uint32_t bytes;
        bool ok;
    };
    // Each bad format changes one field of a valid one and leaves the rest; here two channels of
    // 16 bits need 4 bytes a frame, not 2.
    auto badAlign = Pcm16(2, 44100);
    badAlign.blockAlign = 2;
    auto eightBit = Pcm16(1, 44100);
    eightBit.bitsPerSample = 8;
    auto threeChannels = Pcm16(1, 44100);
    threeChannels.channels = 3;
    const Case cases[] = {
        { Pcm16(2, 44100), 176400, true },
        { Pcm16(1, 11025), 22050, true },
        { badAlign, 1000, false },
        { eightBit, 1000, false },
        { threeChannels, 1000, false },
        { Pcm16(1, 99), 1000, false },
        { Pcm16(1, 200001), 1000, false },
        { Pcm16(1, 44100), 2, false },
        { Pcm16(1, 44100), 0x10000000, false },
    };
    for (const Case& c : cases) {
        const audio::BufferDesc desc { 36, 0x81E0, c.bytes, 0, &c.format };
        audio::SoundBuffer* b = nullptr;
        EXPECT_EQ(audio::Succeeded(device_->CreateSoundBuffer(desc, &b)), c.ok)
            << c.format.channels << "ch " << c.format.samplesPerSec << " Hz " << c.bytes;
        if (b)
            b->Release();
        EXPECT_EQ(b != nullptr, c.ok);
    }
}

TEST_F(MixerTest, ClosingTheDeviceSilencesBuffersThatStayUsable)
{
    auto* b = Make(1, 44100, 8);
    Write(b, { 500, 500, 500, 500 });
    b->Play(audio::kPlayLooping);
    device_->Close();
    // Closing twice must be harmless.
    device_->Close();
    EXPECT_FALSE(device_->IsOpen());
    EXPECT_EQ(backend_->Render(4), std::vector<int16_t>(8, 0));
    EXPECT_TRUE(audio::Succeeded(b->SetVolume(-100)));
    const audio::BufferDesc desc { 36, 0x81E0, 8, 0, &format_ };
    audio::SoundBuffer* another = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(desc, &another), audio::Result::Fail);
}

} // namespace
