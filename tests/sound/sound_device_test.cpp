#include "graphics/texture_manager.h"
#include "sound/ogg_fixtures.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(SoundDevice, CreatesOnTheDummyDriverWithTheListenerAtTheOrigin)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    cSoundDevice device;
    ASSERT_TRUE(device.Create());
    ASSERT_NE(device.GetDevice(), nullptr);
    EXPECT_EQ(device.PrimaryBuffer()->Format().channels, 1);
    EXPECT_EQ(device.PrimaryBuffer()->Format().samplesPerSec, 44100u);
    const auto& l = device.Listener();
    ASSERT_NE(l.listener, nullptr);
    EXPECT_EQ(l.listener->Front().z, 1.0f);
    EXPECT_EQ(l.listener->Top().y, 1.0f);
    EXPECT_EQ(l.rolloffFactor, 1.0f);
    EXPECT_EQ(l.dopplerFactor, 0.0f);
    device.Release();
    EXPECT_EQ(device.GetDevice(), nullptr);
    device.Release();
}

TEST(SoundDevice, FailsWithoutAWorkingDriverAndReleasesCleanly)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "nonexistent");
    cSoundDevice device;
    EXPECT_FALSE(device.Create());
    device.Release();
    EXPECT_EQ(device.GetDevice(), nullptr);
}

// SDL's disk driver writes the final mix (44.1 kHz stereo 16-bit) to a file as it plays, so
// the file's length is the device's own clock, however fast the machine runs it. A 1 kHz
// effect played once 0.4 s of mix has been written must be found there from that point on,
// with its pitch and length.
TEST(SoundDevice, TheDiskDriverCapturesAPlayedEffect)
{
    testsupport::TempDir dir;
    const auto raw = dir / "mix.raw";
    const soundtest::Bytes tone = soundtest::Synth("format rate=44100 channels=1 seconds=0.3\ntone start=0 "
                                                   "dur=0.3 freq=1000 amp=0.6 attack=0.001 release=0.001\n");
    GetTextureManager().ClearOggCache();
    GetTextureManager().OggCache().SetMemberReader([&tone](const char* name, std::vector<uint8_t>& bytes) {
        bytes = tone;
        return std::string(name) == "se/Hit.ogg";
    });

    constexpr size_t kRate = 44100;
    const auto captured = [&raw] {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(raw, error);
        return error ? size_t { 0 } : static_cast<size_t>(bytes / 4);
    };
    // Frames written before the play call, and after it.
    size_t playedFrom = 0;
    size_t playedBy = 0;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        cSoundDevice device;
        ASSERT_TRUE(device.Create());
        cSoundManager manager(Dix::WorkerMode::Thread);
        manager.PreloadSe(device.GetDevice());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return captured() >= kRate * 4 / 10; }));
        playedFrom = captured();
        EXPECT_EQ(manager.PlaySeAndStart("se/Hit.ogg"), 0);
        playedBy = captured();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return captured() >= playedBy + kRate * 12 / 10; }));
        manager.DeleteChannels();
        device.Release();
    }
    GetTextureManager().ClearOggCache();
    GetTextureManager().OggCache().SetMemberReader(ReadArchiveMember);

    const auto bytes = testsupport::readFile(raw);
    std::vector<int16_t> mix(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    const size_t frames = mix.size() / 2;
    ASSERT_GE(frames, playedBy + kRate * 12 / 10);
    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i)
        if (std::abs(mix[2 * i]) > 2000) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, frames) << "the effect is not in the capture";
    // Not before the call; after it, at most the device's block in flight and what the
    // driver's file has not yet flushed, well under 0.1 s.
    EXPECT_GE(first, playedFrom);
    EXPECT_LE(first, playedBy + kRate / 10);
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, 0.3, 0.02);
    int crossings = 0;
    for (size_t i = first + 1; i < first + 8820; ++i)
        crossings += (mix[2 * i - 2] < 0) != (mix[2 * i] < 0);
    EXPECT_NEAR(crossings, 400, 10); // 1 kHz over 0.2 s
    for (size_t i = first; i < first + 8820; ++i)
        ASSERT_EQ(mix[2 * i], mix[2 * i + 1]) << "a mono effect is centred";
}

} // namespace
