/*
 * Holds one buffer's samples and adds them, looped, to the mixer's stereo accumulator. position_
 * is a fixed-point frame number, with the whole frame above kFractionBits and the fraction below.
 * MixInto chooses between skipping, plain mixing and resampling, and each path advances position_
 * for the next call. Skip and the two mixing templates take no lock themselves and rely on the one
 * MixInto holds.
 */
#include "platform/audio/voice.h"

#include <algorithm>
#include <cstring>

namespace plat::audio {

// The sample count rounds up so that byte copies fit: 5 bytes of 16-bit mono make 2 playable
// frames but 3 samples.
Voice::Voice(const WaveFormat& format, uint32_t bytes)
    : format_(format)
    , bytes_(bytes)
    , frames_(bytes / format.blockAlign)
    , samples_((bytes + 1) / 2, 0)
{
}

void Voice::MixInto(float* accumulator, int frames, uint32_t outputRate)
{
    std::lock_guard lock(mutex_);
    if (!playing_ || frames_ == 0)
        return;
    // Source frames to advance per output frame: 22050 Hz into 44100 Hz gives half a frame.
    const uint64_t step = (static_cast<uint64_t>(format_.samplesPerSec) << kFractionBits) / outputRate;
    // Plain mixing reads whole frames only, so it needs equal rates and a position without a
    // fraction.
    const bool sameRate = step == (uint64_t { 1 } << kFractionBits) && (position_ & 0xFFFFFFFFu) == 0;
    const bool stereo = format_.channels == 2;
    if (gain_ == 0.0f)
        Skip(frames, step);
    else if (sameRate)
        stereo ? MixSameRate<2>(accumulator, frames) : MixSameRate<1>(accumulator, frames);
    else
        stereo ? MixResampled<2>(accumulator, frames, step) : MixResampled<1>(accumulator, frames, step);
}

// A silent voice still moves on.
void Voice::Skip(int frames, uint64_t step)
{
    const uint64_t end = static_cast<uint64_t>(frames_) << kFractionBits;
    // The position wraps as if the voice had been heard: in a 100-frame buffer at frame 90,
    // skipping 250 adds 50 and lands on 40.
    position_ = (position_ + (step * static_cast<uint64_t>(frames)) % end) % end;
}

template <int Channels> void Voice::MixSameRate(float* accumulator, int frames)
{
    const float gain = gain_;
    uint32_t frame = static_cast<uint32_t>(position_ >> kFractionBits);
    // In runs up to the end of the buffer, so the inner loop has no wrap test.
    for (int done = 0; done < frames;) {
        // With 1000 frames, a position of 900 and 256 wanted, the first run is 100 and the second
        // 156 from frame 0.
        const int run = static_cast<int>(std::min<uint32_t>(frames - done, frames_ - frame));
        const int16_t* s = samples_.data() + static_cast<size_t>(frame) * Channels;
        float* acc = accumulator + 2 * done;
        for (int i = 0; i < run; ++i) {
            acc[2 * i] += s[i * Channels] * gain;
            // Channels - 1 picks the right sample in stereo and the same sample again in mono, so
            // mono reaches both sides.
            acc[2 * i + 1] += s[i * Channels + Channels - 1] * gain;
        }
        done += run;
        frame += run;
        if (frame == frames_)
            frame = 0;
    }
    position_ = static_cast<uint64_t>(frame) << kFractionBits;
}

template <int Channels> void Voice::MixResampled(float* accumulator, int frames, uint64_t step)
{
    const int16_t* s = samples_.data();
    const uint64_t end = static_cast<uint64_t>(frames_) << kFractionBits;
    const float gain = gain_;
    uint64_t position = position_;
    for (int i = 0; i < frames; ++i) {
        const uint32_t frame = static_cast<uint32_t>(position >> kFractionBits);
        // The last frame blends towards the first, which carries the interpolation across the loop
        // point.
        const uint32_t next = frame + 1 == frames_ ? 0 : frame + 1;
        // Scales the fraction for blending: 0x80000000 gives 0.5, halfway between the two frames.
        const float t = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        const float l0 = s[frame * Channels], r0 = s[frame * Channels + Channels - 1];
        const float l1 = s[next * Channels], r1 = s[next * Channels + Channels - 1];
        accumulator[2 * i] += (l0 + (l1 - l0) * t) * gain;
        accumulator[2 * i + 1] += (r0 + (r1 - r0) * t) * gain;
        position += step;
        if (position >= end)
            position -= end;
    }
    position_ = position;
}

void Voice::SetPlaying(bool playing)
{
    std::lock_guard lock(mutex_);
    playing_ = playing;
}

bool Voice::Playing()
{
    std::lock_guard lock(mutex_);
    return playing_;
}

void Voice::SetPositionBytes(uint32_t bytes)
{
    std::lock_guard lock(mutex_);
    const uint32_t frame = bytes / format_.blockAlign;
    // Bytes past the last whole frame restart at 0: with 10 bytes and 4-byte frames, offset 8 is
    // frame 2 of only 2.
    position_ = static_cast<uint64_t>(frame < frames_ ? frame : 0) << kFractionBits;
}

uint32_t Voice::PositionBytes()
{
    std::lock_guard lock(mutex_);
    return static_cast<uint32_t>(position_ >> kFractionBits) * format_.blockAlign;
}

void Voice::SetGain(float gain)
{
    std::lock_guard lock(mutex_);
    gain_ = gain;
}

// Does not check the range; the caller must keep offset plus count within Bytes, as
// SoundBuffer::Lock does.
void Voice::CopyOut(uint32_t offset, uint8_t* destination, uint32_t count)
{
    std::lock_guard lock(mutex_);
    std::memcpy(destination, reinterpret_cast<const uint8_t*>(samples_.data()) + offset, count);
}

void Voice::CopyIn(uint32_t offset, const uint8_t* source, uint32_t count)
{
    std::lock_guard lock(mutex_);
    std::memcpy(reinterpret_cast<uint8_t*>(samples_.data()) + offset, source, count);
}

} // namespace plat::audio
