/*
 * Stores the settings of the primary buffer and its listener without applying them to any sound.
 */
#include "platform/audio/primary_buffer.h"

namespace plat::audio {

Result Listener::SetPosition(const Vector& v)
{
    position_ = v;
    return Result::Ok;
}

Result Listener::SetVelocity(const Vector& v)
{
    velocity_ = v;
    return Result::Ok;
}

Result Listener::SetOrientation(const Vector& front, const Vector& top)
{
    front_ = front;
    top_ = top;
    return Result::Ok;
}

Result Listener::SetRolloffFactor(float factor)
{
    rolloff_ = factor;
    return Result::Ok;
}

Result Listener::SetDopplerFactor(float factor)
{
    doppler_ = factor;
    return Result::Ok;
}

PrimaryBuffer::PrimaryBuffer()
    : listener_(new Listener)
{
}

// Gives up only the buffer's own reference; a listener obtained through QueryListener outlives the
// buffer until its holder releases it.
PrimaryBuffer::~PrimaryBuffer()
{
    listener_->Release();
}

// Accepts 8-bit formats too, unlike secondary buffers. A refused format leaves the previous one in
// place.
Result PrimaryBuffer::SetFormat(const WaveFormat& f)
{
    if (const Result r = ValidatePcmFormat(f, true); r != Result::Ok)
        return r;
    format_ = f;
    return Result::Ok;
}

Result PrimaryBuffer::Stop()
{
    return Result::Ok;
}

Result PrimaryBuffer::QueryListener(Listener** out)
{
    if (!out)
        return Result::InvalidParam;
    listener_->AddRef();
    *out = listener_;
    return Result::Ok;
}

} // namespace plat::audio
