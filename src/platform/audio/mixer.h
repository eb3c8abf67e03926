#pragma once

#include "platform/audio/audio_types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::audio {

class Voice;

// Sums every attached voice into the device's interleaved stereo 16-bit output,
// resampling each to the output rate and saturating the sum. Render runs on one thread
// at a time (the device callback, or a test pulling frames by hand).
class Mixer {
public:
    explicit Mixer(uint32_t outputRate = kOutputRate);

    void Attach(std::shared_ptr<Voice> voice);
    void Detach(const Voice* voice);
    void DetachAll();
    size_t VoiceCount();

    void Render(int16_t* out, int frames);
    uint32_t OutputRate() const { return outputRate_; }

private:
    static constexpr int kChunkFrames = 1024;

    void RenderChunk(int16_t* out, int frames);

    const uint32_t outputRate_;
    std::mutex listMutex_;
    std::vector<std::shared_ptr<Voice>> voices_;
    std::vector<std::shared_ptr<Voice>> snapshot_;
    std::vector<float> accumulator_;
};

} // namespace plat::audio
