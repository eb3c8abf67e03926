/*
 * Runs the default audio device on SDL's dummy driver, so no sound hardware is needed. ScopedEnv
 * picks the driver through the environment and must come before OpenDefault, since SDL reads the
 * variable when it starts its audio. The last test leaves the mixing to SDL's own thread and
 * changes a playing buffer from another.
 */
#include "platform/audio/audio_device.h"
#include "platform/audio/sound_buffer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace audio = plat::audio;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name)
    {
        // Copied, because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    // Kept as a pointer, so the name must outlive the scope; the tests pass literals.
    const char* name_;
    std::string old_;
};

TEST(AudioSdl, TheDummyDriverCountsAsADevice)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    audio::Device* device = nullptr;
    ASSERT_EQ(audio::Device::OpenDefault(&device), audio::Result::Ok);
    EXPECT_TRUE(device->IsOpen());
    device->Close();
    device->Release();
}

TEST(AudioSdl, OpeningFailsWhenNoDriverWorks)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "nonexistent");
    audio::Device* device = nullptr;
    EXPECT_EQ(audio::Device::OpenDefault(&device), audio::Result::Fail);
    EXPECT_EQ(device, nullptr);
}

// The SDL thread mixes while another thread rewrites, moves and re-levels the buffer;
// the thread sanitizer sees every access of both.
TEST(AudioSdl, AWriterNeverRacesTheMixerThread)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    audio::Device* device = nullptr;
    ASSERT_EQ(audio::Device::OpenDefault(&device), audio::Result::Ok);
    const audio::WaveFormat format { audio::kFormatPcm, 2, 44100, 176400, 4, 16, 0 };
    const audio::BufferDesc desc { 36, 0x81E0, 176400, 0, &format };
    audio::SoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &buffer), audio::Result::Ok);
    buffer->Play(audio::kPlayLooping);

    std::thread writer([buffer] {
        for (int i = 0; i < 200; ++i) {
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t n1 = 0, n2 = 0;
            // From i = 101 the offset, 88981, plus 88200 bytes passes the end, so the later rounds
            // also write a second region at the start of the buffer.
            if (audio::Succeeded(
                    buffer->Lock(static_cast<uint32_t>(i * 881 % 176400), 88200, &p1, &n1, &p2, &n2, 0))) {
                std::memset(p1, i, n1);
                if (p2)
                    std::memset(p2, i, n2);
                buffer->Unlock(p1, n1, p2, n2);
            }
            // Runs from 0 down to -9950, inside the valid range.
            buffer->SetVolume(-(i * 50 % 10000));
            uint32_t play = 0;
            buffer->GetCurrentPosition(&play, nullptr);
            EXPECT_LT(play, 176400u);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The thread holds a bare pointer, so it must end before the buffer is released.
    writer.join();
    buffer->Release();
    device->Close();
    device->Release();
}

} // namespace
