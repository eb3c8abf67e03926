#pragma once

#include "platform/audio/audio_types.h"
#include "platform/audio/ref_counted.h"

namespace plat::audio {

// The 3D listener of the primary buffer. It records what it is told; no buffer of the
// game is positioned in 3D, so it has nothing to act on.
class Listener : public RefCounted {
public:
    struct Vector {
        float x = 0, y = 0, z = 0;
    };

    Result SetPosition(const Vector& v);
    Result SetVelocity(const Vector& v);
    Result SetOrientation(const Vector& front, const Vector& top);
    Result SetRolloffFactor(float factor);
    Result SetDopplerFactor(float factor);

    Vector Position() const { return position_; }
    Vector Front() const { return front_; }
    Vector Top() const { return top_; }
    float Rolloff() const { return rolloff_; }

private:
    Vector position_, velocity_, front_ { 0, 0, 1 }, top_ { 0, 1, 0 };
    float rolloff_ = 1.0f;
    float doppler_ = 1.0f;
};

// The primary buffer: no storage, only the requested mixing format and the listener.
class PrimaryBuffer : public RefCounted {
public:
    PrimaryBuffer();

    Result SetFormat(const WaveFormat& format);
    Result Stop();
    // The listener with a reference for the caller.
    Result QueryListener(Listener** out);

    const WaveFormat& Format() const { return format_; }

private:
    ~PrimaryBuffer() override;

    WaveFormat format_;
    Listener* listener_;
};

} // namespace plat::audio
