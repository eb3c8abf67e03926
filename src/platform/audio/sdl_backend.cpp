/*
 * Feeds the mixer's output to SDL. Start brings up the audio subsystem, opens a device and
 * unpauses it, after which SDL calls Callback from its own thread. Stop undoes only the steps that
 * succeeded, so Start can use it to clean up and the destructor can repeat it.
 */
#include "platform/audio/sdl_backend.h"

#include "platform/audio/audio_types.h"
#include "platform/audio/mixer.h"

#include <SDL.h>
#include <cstdio>

namespace plat::audio {

namespace {
constexpr int kCallbackFrames = 1024;
}

SdlBackend::~SdlBackend()
{
    Stop();
}

bool SdlBackend::Start(std::shared_ptr<Mixer> mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: SDL audio unavailable: %s\n", SDL_GetError());
        return false;
    }
    subsystemUp_ = true;
    // Set before the device opens, because Callback uses mixer_ without a null test.
    mixer_ = std::move(mixer);
    SDL_AudioSpec want {};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kCallbackFrames;
    want.callback = &SdlBackend::Callback;
    want.userdata = this;
    SDL_AudioSpec have {};
    // The final 0 allows no changes to the format, so SDL converts for the hardware itself.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "audio: no audio device opens: %s\n", SDL_GetError());
        Stop();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlBackend::Stop()
{
    // Closing waits for a running callback to end, so the mixer can be dropped below.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystemUp_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
    }
    mixer_.reset();
}

void SdlBackend::Callback(void* self, uint8_t* stream, int length)
{
    auto* backend = static_cast<SdlBackend*>(self);
    const int frames = length / static_cast<int>(sizeof(int16_t) * kOutputChannels);
    backend->mixer_->Render(reinterpret_cast<int16_t*>(stream), frames);
}

} // namespace plat::audio
