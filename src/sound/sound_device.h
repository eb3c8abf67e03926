#pragma once

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/backend.h"
#include "platform/audio/primary_buffer.h"

#include <memory>

// The 3D listener at the origin. Nothing the game plays is positioned in 3D, so it has
// no audible effect.
class SoundListener {
public:
    using Vector = plat::audio::Listener::Vector;

    void Init();
    bool SetPosition(const Vector& v);
    bool SetVelocity(const Vector& v);
    bool SetOrientation(const Vector& front, const Vector& top);

    plat::audio::Listener* listener = nullptr;
    Vector position, velocity, front, top;
    float rolloffFactor = 0;
    float dopplerFactor = 0;
};

// The sound device of the program: created at start-up, released at shutdown and once
// more (without effect) at exit.
class cSoundDevice {
public:
    cSoundDevice();
    ~cSoundDevice();
    cSoundDevice(const cSoundDevice&) = delete;
    cSoundDevice& operator=(const cSoundDevice&) = delete;

    // Opens the default output; false at the first step that fails.
    bool Create();
    // The same on a given backend (tests pass a manual one).
    bool Create(std::shared_ptr<plat::audio::Backend> backend);
    // Closes the output and releases everything; safe to call again.
    void Release();

    plat::audio::Device* GetDevice() const { return device_; }
    const SoundListener& Listener() const { return listener_; }
    plat::audio::PrimaryBuffer* PrimaryBuffer() const { return primary_; }

private:
    bool Setup();

    plat::audio::Device* device_ = nullptr;
    plat::audio::BufferDesc primaryDesc_ {};
    plat::audio::PrimaryBuffer* primary_ = nullptr;
    SoundListener listener_;
};

// The one sound device record, which exists before the entry function runs.
cSoundDevice& GetSoundDevice();
