#pragma once

#include "platform/audio/audio_types.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace plat::audio {

// The mixing state of one secondary buffer: its live PCM, play position and gain. The
// mixer and the buffer's owner meet only here, each under the voice's mutex, which is
// held for a chunk's worth of samples at most.
class Voice {
public:
    Voice(const WaveFormat& format, uint32_t bytes);

    // Adds this voice's next frames into an interleaved stereo accumulator and advances
    // the position, wrapping at the end of the buffer. A stopped voice adds nothing.
    void MixInto(float* accumulator, int frames, uint32_t outputRate);

    void SetPlaying(bool playing);
    bool Playing();
    void SetPositionBytes(uint32_t bytes);
    uint32_t PositionBytes();
    void SetGain(float gain);

    void CopyOut(uint32_t offset, uint8_t* destination, uint32_t count);
    void CopyIn(uint32_t offset, const uint8_t* source, uint32_t count);

    const WaveFormat& Format() const { return format_; }
    uint32_t Bytes() const { return bytes_; }

private:
    static constexpr int kFractionBits = 32;

    template <int Channels> void MixSameRate(float* accumulator, int frames);
    template <int Channels> void MixResampled(float* accumulator, int frames, uint64_t step);
    void Skip(int frames, uint64_t step);

    std::mutex mutex_;
    const WaveFormat format_;
    const uint32_t bytes_;
    const uint32_t frames_;
    std::vector<int16_t> samples_; // the buffer's bytes, as 16-bit samples
    uint64_t position_ = 0; // frames, 32.32 fixed point
    bool playing_ = false;
    float gain_ = 1.0f;
};

} // namespace plat::audio
