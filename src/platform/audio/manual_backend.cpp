/*
 * Lets the caller pull the mix by hand, with a mutex keeping Start, Stop and Render apart.
 */
#include "platform/audio/manual_backend.h"

#include "platform/audio/audio_types.h"
#include "platform/audio/mixer.h"

namespace plat::audio {

bool ManualBackend::Start(std::shared_ptr<Mixer> mixer)
{
    std::lock_guard lock(mutex_);
    mixer_ = std::move(mixer);
    return true;
}

void ManualBackend::Stop()
{
    std::lock_guard lock(mutex_);
    mixer_.reset();
}

std::vector<int16_t> ManualBackend::Render(int frames)
{
    // Zeros from the start, so a stopped backend returns silence, and those frames still count as
    // rendered.
    std::vector<int16_t> out(static_cast<size_t>(frames) * kOutputChannels, 0);
    std::lock_guard lock(mutex_);
    if (mixer_)
        mixer_->Render(out.data(), frames);
    framesRendered_ += frames;
    return out;
}

} // namespace plat::audio
