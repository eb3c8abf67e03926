#pragma once

#include "platform/audio/audio_types.h"
#include "platform/audio/ref_counted.h"

#include <atomic>
#include <memory>
#include <vector>

namespace plat::audio {

class Mixer;
class Voice;

// A secondary buffer: PCM of one format that the mixer plays in a loop from its play
// position. Lock hands out a private copy of the requested bytes; Unlock commits them,
// so a writer never races the mixer. Stop keeps the position.
class SoundBuffer : public RefCounted {
public:
    SoundBuffer(std::shared_ptr<Mixer> mixer, const WaveFormat& format, uint32_t bytes);

    Result Play(uint32_t flags);
    Result Stop();
    Result SetCurrentPosition(uint32_t bytes);
    Result GetCurrentPosition(uint32_t* play, uint32_t* write);
    Result Lock(uint32_t offset, uint32_t count, void** first, uint32_t* firstBytes, void** second,
        uint32_t* secondBytes, uint32_t flags);
    Result Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
    Result SetVolume(int32_t volume);
    Result GetVolume(int32_t* volume) const;

    bool IsPlaying() const;
    const WaveFormat& Format() const;
    uint32_t Bytes() const;

private:
    ~SoundBuffer() override;

    bool InStaging(const void* p, uint32_t count) const;
    void Commit(const void* p, uint32_t count);

    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<Voice> voice_;
    std::vector<uint8_t> staging_;
    std::atomic<int32_t> volume_ { kVolumeMax };
};

} // namespace plat::audio
