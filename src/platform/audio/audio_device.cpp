/*
 * Builds the path from sound buffers to the output. Open makes a mixer, starts the backend on it
 * and wraps both in a Device, whose secondary buffers then share that mixer. The mutex keeps
 * buffer creation and Close apart, and a closed device refuses new buffers with Fail. Closing is
 * final, as nothing sets the open flag again.
 */
#include "platform/audio/audio_device.h"

#include "platform/audio/backend.h"
#include "platform/audio/mixer.h"
#include "platform/audio/primary_buffer.h"
#include "platform/audio/sdl_backend.h"
#include "platform/audio/sound_buffer.h"

namespace plat::audio {

Result Device::OpenDefault(Device** out)
{
    return Open(std::make_shared<SdlBackend>(), out);
}

Result Device::Open(std::shared_ptr<Backend> backend, Device** out)
{
    if (!out || !backend)
        return Result::InvalidParam;
    *out = nullptr;
    auto mixer = std::make_shared<Mixer>();
    // The backend starts before the Device exists, so a failed start leaves the output null and
    // the caller with nothing to release.
    if (!backend->Start(mixer))
        return Result::Fail;
    *out = new Device(std::move(backend), std::move(mixer));
    return Result::Ok;
}

Device::Device(std::shared_ptr<Backend> backend, std::shared_ptr<Mixer> mixer)
    : backend_(std::move(backend))
    , mixer_(std::move(mixer))
{
}

// Covers a last Release without a Close; after an explicit Close the flag makes this call return
// at once.
Device::~Device()
{
    Close();
}

Result Device::SetCooperativeLevel(void*, int level)
{
    std::lock_guard lock(mutex_);
    cooperativeLevel_ = level;
    return Result::Ok;
}

Result Device::GetCaps(DeviceCaps* caps) const
{
    if (!caps)
        return Result::InvalidParam;
    caps->flags = 0;
    caps->minSampleRate = kMinSampleRate;
    caps->maxSampleRate = kMaxSampleRate;
    caps->maxBuffers = 256;
    return Result::Ok;
}

Result Device::GetSpeakerConfig(uint32_t* config) const
{
    if (!config)
        return Result::InvalidParam;
    *config = kSpeakerStereo;
    return Result::Ok;
}

Result Device::CreateSoundBuffer(const BufferDesc& desc, SoundBuffer** out)
{
    if (!out)
        return Result::InvalidParam;
    *out = nullptr;
    if ((desc.flags & kBufferPrimary) || !desc.format)
        return Result::InvalidParam;
    if (const Result r = ValidateBufferFormat(*desc.format, desc.bufferBytes); r != Result::Ok)
        return r;
    std::lock_guard lock(mutex_);
    if (!open_)
        return Result::Fail;
    *out = new SoundBuffer(mixer_, *desc.format, desc.bufferBytes);
    return Result::Ok;
}

Result Device::CreatePrimaryBuffer(const BufferDesc& desc, PrimaryBuffer** out)
{
    if (!out)
        return Result::InvalidParam;
    *out = nullptr;
    if (!(desc.flags & kBufferPrimary) || desc.format || desc.bufferBytes != 0)
        return Result::InvalidParam;
    std::lock_guard lock(mutex_);
    if (!open_)
        return Result::Fail;
    *out = new PrimaryBuffer;
    return Result::Ok;
}

void Device::Close()
{
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    open_ = false;
    // Stop must come first: once it returns the backend no longer calls the mixer, so the voices
    // are detached with no render under way.
    backend_->Stop();
    mixer_->DetachAll();
}

bool Device::IsOpen()
{
    std::lock_guard lock(mutex_);
    return open_;
}

} // namespace plat::audio
