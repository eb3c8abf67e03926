/*
 * Puts a lockable buffer in front of a Voice, which holds the samples the mixer plays. Writers
 * work in staging_, a block of the same size and offsets: Lock fills the requested part from the
 * voice, and Unlock copies it back. The voice stays attached to the mixer for the buffer's whole
 * life, playing or not.
 */
#include "platform/audio/sound_buffer.h"

#include "platform/audio/mixer.h"
#include "platform/audio/voice.h"

#include <algorithm>

namespace plat::audio {

namespace {

// How far ahead of the play position the write position is reported (10 ms).
uint32_t WriteLead(const WaveFormat& f)
{
    // 16-bit stereo at 44100 Hz gives 441 frames of 4 bytes, 1764 in all. Dividing before
    // multiplying keeps the lead a whole number of frames.
    return f.samplesPerSec / 100 * f.blockAlign;
}

} // namespace

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, const WaveFormat& format, uint32_t bytes)
    : mixer_(std::move(mixer))
    , voice_(std::make_shared<Voice>(format, bytes))
    , staging_(bytes, 0)
{
    mixer_->Attach(voice_);
}

SoundBuffer::~SoundBuffer()
{
    mixer_->Detach(voice_.get());
}

// The flags are ignored: the voice loops whatever is passed, and it goes on from its current
// position.
Result SoundBuffer::Play(uint32_t)
{
    voice_->SetPlaying(true);
    return Result::Ok;
}

Result SoundBuffer::Stop()
{
    voice_->SetPlaying(false);
    return Result::Ok;
}

Result SoundBuffer::SetCurrentPosition(uint32_t bytes)
{
    if (bytes >= voice_->Bytes())
        return Result::InvalidParam;
    voice_->SetPositionBytes(bytes);
    return Result::Ok;
}

Result SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write)
{
    const uint32_t position = voice_->PositionBytes();
    if (play)
        *play = position;
    // The write position wraps like the play position: 8000 plus a lead of 1764 in a buffer of
    // 8820 bytes gives 944.
    if (write)
        *write = (position + WriteLead(voice_->Format())) % voice_->Bytes();
    return Result::Ok;
}

Result SoundBuffer::Lock(uint32_t offset, uint32_t count, void** first, uint32_t* firstBytes, void** second,
    uint32_t* secondBytes, uint32_t flags)
{
    const uint32_t bytes = voice_->Bytes();
    if (!first || !firstBytes)
        return Result::InvalidParam;
    if (flags & kLockEntireBuffer) {
        offset = 0;
        count = bytes;
    } else if (offset >= bytes || count == 0 || count > bytes) {
        return Result::InvalidParam;
    }
    // A range that passes the end continues at the start: in 1000 bytes, offset 900 with count 300
    // gives a head of 100 and a tail of 200.
    const uint32_t head = std::min(count, bytes - offset);
    const uint32_t tail = count - head;
    if (tail > 0 && (!second || !secondBytes))
        return Result::InvalidParam;
    // Loading the current bytes means a caller who overwrites only some of them commits the others
    // as they were.
    voice_->CopyOut(offset, staging_.data() + offset, head);
    *first = staging_.data() + offset;
    *firstBytes = head;
    if (second)
        *second = tail > 0 ? staging_.data() : nullptr;
    if (secondBytes)
        *secondBytes = tail;
    if (tail > 0)
        voice_->CopyOut(0, staging_.data(), tail);
    return Result::Ok;
}

bool SoundBuffer::InStaging(const void* p, uint32_t count) const
{
    const auto* b = static_cast<const uint8_t*>(p);
    // Testing count against the size first keeps the subtraction from wrapping. In 100 bytes, a
    // pointer at 60 may have a count of 40 but not 41.
    return b >= staging_.data() && count <= staging_.size()
        && static_cast<size_t>(b - staging_.data()) <= staging_.size() - count;
}

void SoundBuffer::Commit(const void* p, uint32_t count)
{
    const auto* b = static_cast<const uint8_t*>(p);
    voice_->CopyIn(static_cast<uint32_t>(b - staging_.data()), b, count);
}

Result SoundBuffer::Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes)
{
    // Both parts are checked before either is committed, so a refused call changes nothing.
    if (!first || !InStaging(first, firstBytes) || (second && !InStaging(second, secondBytes)))
        return Result::InvalidParam;
    Commit(first, firstBytes);
    if (second && secondBytes > 0)
        Commit(second, secondBytes);
    return Result::Ok;
}

Result SoundBuffer::SetVolume(int32_t volume)
{
    if (volume < kVolumeMin || volume > kVolumeMax)
        return Result::InvalidParam;
    volume_ = volume;
    voice_->SetGain(GainFromVolume(volume));
    return Result::Ok;
}

Result SoundBuffer::GetVolume(int32_t* volume) const
{
    if (!volume)
        return Result::InvalidParam;
    *volume = volume_;
    return Result::Ok;
}

bool SoundBuffer::IsPlaying() const
{
    return voice_->Playing();
}
const WaveFormat& SoundBuffer::Format() const
{
    return voice_->Format();
}
uint32_t SoundBuffer::Bytes() const
{
    return voice_->Bytes();
}

} // namespace plat::audio
