/*
 * Brings up the audio output in a fixed order and takes it down in reverse. Both Create overloads
 * fill device_ and hand over to Setup, which gets the primary buffer from the device and the 3D
 * listener from that buffer. Release undoes this and also runs from the destructor. The listener
 * record keeps its own copy of the vectors it is given.
 */
#include "sound/sound_device.h"

#include <cstdio>

namespace audio = plat::audio;

namespace {

constexpr uint32_t kPrimaryDescSize = 36;
constexpr uint32_t kCapsSize = 96;

cSoundDevice gSoundDevice;

} // namespace

cSoundDevice& GetSoundDevice()
{
    return gSoundDevice;
}

void SoundListener::Init()
{
    listener = nullptr;
    position = velocity = front = top = {};
    rolloffFactor = 1.0f;
    dopplerFactor = 0.0f;
}

bool SoundListener::SetPosition(const Vector& v)
{
    // The value is stored before the listener is tested, so the record is updated even when false
    // is returned for want of a listener.
    position = v;
    return listener && audio::Succeeded(listener->SetPosition(v));
}

bool SoundListener::SetVelocity(const Vector& v)
{
    velocity = v;
    return listener && audio::Succeeded(listener->SetVelocity(v));
}

bool SoundListener::SetOrientation(const Vector& f, const Vector& t)
{
    front = f;
    top = t;
    return listener && audio::Succeeded(listener->SetOrientation(f, t));
}

cSoundDevice::cSoundDevice()
{
    listener_.Init();
}

cSoundDevice::~cSoundDevice()
{
    Release();
}

bool cSoundDevice::Create()
{
    if (!audio::Succeeded(audio::Device::OpenDefault(&device_)))
        return false;
    return Setup();
}

bool cSoundDevice::Create(std::shared_ptr<audio::Backend> backend)
{
    if (!audio::Succeeded(audio::Device::Open(std::move(backend), &device_)))
        return false;
    return Setup();
}

bool cSoundDevice::Setup()
{
    // A failed step returns without undoing the earlier ones; what was opened stays in the members
    // until Release, which tests each pointer.
    if (!audio::Succeeded(device_->SetCooperativeLevel(nullptr, audio::kCooperativePriority)))
        return false;
    audio::DeviceCaps caps {};
    caps.size = kCapsSize;
    uint32_t speakers = 0;
    if (!audio::Succeeded(device_->GetCaps(&caps)) || !audio::Succeeded(device_->GetSpeakerConfig(&speakers)))
        return false;
    primaryDesc_ = { kPrimaryDescSize, audio::kBufferPrimary | audio::kBufferCtrl3d, 0, 0, nullptr };
    if (!audio::Succeeded(device_->CreatePrimaryBuffer(primaryDesc_, &primary_)))
        return false;
    // One channel of 16 bits makes a 2-byte frame, and 44100 frames a second make 88200 bytes.
    const audio::WaveFormat mono { audio::kFormatPcm, 1, 44100, 88200, 2, 16, 0 };
    if (!audio::Succeeded(primary_->SetFormat(mono)))
        return false;
    if (!audio::Succeeded(primary_->QueryListener(&listener_.listener)))
        return false;
    listener_.SetPosition({ 0, 0, 0 });
    listener_.SetVelocity({ 0, 0, 0 });
    listener_.SetOrientation({ 0, 0, 1 }, { 0, 1, 0 });
    listener_.rolloffFactor = 1.0f;
    listener_.listener->SetRolloffFactor(1.0f);
    listener_.dopplerFactor = 0.0f;
    listener_.listener->SetDopplerFactor(0.0f);
    return true;
}

void cSoundDevice::Release()
{
    if (listener_.listener) {
        listener_.listener->Release();
        // Clearing each pointer is what turns a second Release into a no-op.
        listener_.listener = nullptr;
    }
    if (primary_) {
        primary_->Stop();
        primary_->Release();
        primary_ = nullptr;
    }
    if (device_) {
        device_->Close();
        device_->Release();
        device_ = nullptr;
    }
}
