/*
 * Mixes the attached voices in two stages: each voice adds itself to a float accumulator, which is
 * then clamped and rounded to 16 bits. Render holds the list lock only while copying the voice
 * list, so Attach and Detach do not wait for the mixing.
 */
#include "platform/audio/mixer.h"

#include "platform/audio/voice.h"

#include <algorithm>
#include <cmath>

namespace plat::audio {

Mixer::Mixer(uint32_t outputRate)
    : outputRate_(outputRate)
    , accumulator_(kChunkFrames * kOutputChannels)
{
    voices_.reserve(64);
    snapshot_.reserve(64);
}

void Mixer::Attach(std::shared_ptr<Voice> voice)
{
    std::lock_guard lock(listMutex_);
    voices_.push_back(std::move(voice));
}

void Mixer::Detach(const Voice* voice)
{
    std::lock_guard lock(listMutex_);
    std::erase_if(voices_, [voice](const auto& v) { return v.get() == voice; });
}

void Mixer::DetachAll()
{
    std::lock_guard lock(listMutex_);
    voices_.clear();
}

size_t Mixer::VoiceCount()
{
    std::lock_guard lock(listMutex_);
    return voices_.size();
}

void Mixer::Render(int16_t* out, int frames)
{
    {
        std::lock_guard lock(listMutex_);
        // The copy shares ownership, so a voice detached during mixing lives until the snapshot is
        // cleared.
        snapshot_.assign(voices_.begin(), voices_.end());
    }
    for (int done = 0; done < frames;) {
        // The accumulator holds one chunk, so 2500 frames are rendered as 1024, 1024 and 452.
        const int n = std::min(kChunkFrames, frames - done);
        RenderChunk(out + static_cast<size_t>(done) * kOutputChannels, n);
        done += n;
    }
    snapshot_.clear();
}

void Mixer::RenderChunk(int16_t* out, int frames)
{
    float* acc = accumulator_.data();
    std::fill_n(acc, frames * kOutputChannels, 0.0f);
    for (const auto& voice : snapshot_)
        voice->MixInto(acc, frames, outputRate_);
    for (int i = 0; i < frames * kOutputChannels; ++i) {
        const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

} // namespace plat::audio
