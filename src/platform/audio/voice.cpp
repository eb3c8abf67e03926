#include "platform/audio/voice.h"

#include <cstring>

namespace plat::audio {

Voice::Voice(const WaveFormat& format, uint32_t bytes)
    : format_(format)
    , bytes_(bytes)
    , frames_(bytes / format.blockAlign)
    , storage_(bytes, 0)
{
}

float Voice::SampleLeft(uint32_t frame) const
{
    int16_t s;
    std::memcpy(&s, storage_.data() + static_cast<size_t>(frame) * format_.blockAlign, sizeof s);
    return s;
}

float Voice::SampleRight(uint32_t frame) const
{
    if (format_.channels == 1)
        return SampleLeft(frame);
    int16_t s;
    std::memcpy(&s, storage_.data() + static_cast<size_t>(frame) * format_.blockAlign + 2, sizeof s);
    return s;
}

void Voice::MixInto(float* accumulator, int frames, uint32_t outputRate)
{
    std::lock_guard lock(mutex_);
    if (!playing_ || frames_ == 0)
        return;
    const uint64_t step = (static_cast<uint64_t>(format_.samplesPerSec) << kFractionBits) / outputRate;
    if (step == (uint64_t { 1 } << kFractionBits) && (position_ & 0xFFFFFFFFu) == 0)
        MixSameRate(accumulator, frames);
    else
        MixResampled(accumulator, frames, step);
}

void Voice::MixSameRate(float* accumulator, int frames)
{
    uint32_t frame = static_cast<uint32_t>(position_ >> kFractionBits);
    const float gain = gain_;
    for (int i = 0; i < frames; ++i) {
        if (gain != 0.0f) {
            accumulator[2 * i] += SampleLeft(frame) * gain;
            accumulator[2 * i + 1] += SampleRight(frame) * gain;
        }
        if (++frame == frames_)
            frame = 0;
    }
    position_ = static_cast<uint64_t>(frame) << kFractionBits;
}

void Voice::MixResampled(float* accumulator, int frames, uint64_t step)
{
    const uint64_t end = static_cast<uint64_t>(frames_) << kFractionBits;
    const float gain = gain_;
    uint64_t position = position_;
    for (int i = 0; i < frames; ++i) {
        if (gain != 0.0f) {
            const uint32_t frame = static_cast<uint32_t>(position >> kFractionBits);
            const uint32_t next = frame + 1 == frames_ ? 0 : frame + 1;
            const float t = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            const float l0 = SampleLeft(frame), r0 = SampleRight(frame);
            accumulator[2 * i] += (l0 + (SampleLeft(next) - l0) * t) * gain;
            accumulator[2 * i + 1] += (r0 + (SampleRight(next) - r0) * t) * gain;
        }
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

void Voice::CopyOut(uint32_t offset, uint8_t* destination, uint32_t count)
{
    std::lock_guard lock(mutex_);
    std::memcpy(destination, storage_.data() + offset, count);
}

void Voice::CopyIn(uint32_t offset, const uint8_t* source, uint32_t count)
{
    std::lock_guard lock(mutex_);
    std::memcpy(storage_.data() + offset, source, count);
}

} // namespace plat::audio
