#pragma once

#include "platform/audio/audio_types.h"
#include "platform/audio/ref_counted.h"

#include <memory>
#include <mutex>

namespace plat::audio {

class Backend;
class Mixer;
class PrimaryBuffer;
class SoundBuffer;

// The sound device: a mixer feeding one backend, and the factory of buffers. Its
// reference count only counts; Close ends the output deterministically whatever the
// count, and buffers still held afterwards stay valid but are no longer heard.
class Device : public RefCounted {
public:
    // A device on the default output (SDL audio); Fail when none opens.
    static Result OpenDefault(Device** out);
    static Result Open(std::shared_ptr<Backend> backend, Device** out);

    Result SetCooperativeLevel(void* window, int level);
    Result GetCaps(DeviceCaps* caps) const;
    Result GetSpeakerConfig(uint32_t* config) const;
    // A secondary buffer of desc's PCM format and size, stopped at position 0, zeroed.
    Result CreateSoundBuffer(const BufferDesc& desc, SoundBuffer** out);
    // The primary buffer (desc has the primary flag, no format and no size).
    Result CreatePrimaryBuffer(const BufferDesc& desc, PrimaryBuffer** out);

    void Close();
    bool IsOpen();

private:
    Device(std::shared_ptr<Backend> backend, std::shared_ptr<Mixer> mixer);
    ~Device() override;

    std::mutex mutex_;
    std::shared_ptr<Backend> backend_;
    std::shared_ptr<Mixer> mixer_;
    bool open_ = true;
    int cooperativeLevel_ = 0;
};

} // namespace plat::audio
