#pragma once

#include "platform/audio/audio_types.h"
#include "sound/dix_holders.h"
#include "sound/ogg_source.h"

#include <cstdint>

namespace Dix {

// A source of 16-bit PCM pieces that can loop back to its start.
class PCMDecoder {
public:
    virtual ~PCMDecoder() = default;

    // Fills size bytes: decoded PCM, the rest zero. True when the buffer was handled.
    virtual bool Decode(void* buffer, int32_t size, int32_t* written, bool* end) = 0;
    virtual void Rewind() = 0;
    virtual sp<PCMDecoder> Clone() const = 0;
    virtual void Clear();

    bool GetWaveFormat(plat::audio::WaveFormat& format) const;
    bool IsReady() const { return ready_; }
    bool IsLooping() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    int32_t Channels() const { return channels_; }
    int32_t Rate() const { return rate_; }

protected:
    bool loop_ = false;
    bool ready_ = false;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int32_t bits_ = 0;
};

// Decodes an Ogg Vorbis source through its own clone of it, taken at the first decode or
// rewind (a decoder that is only ever cloned opens no stream). Clones open theirs at once.
class OggDecoder : public PCMDecoder {
public:
    OggDecoder() = default;
    explicit OggDecoder(const sp<OggVorbisResource>& source);
    ~OggDecoder() override;

    bool Decode(void* buffer, int32_t size, int32_t* written, bool* end) override;
    void Rewind() override;
    sp<PCMDecoder> Clone() const override;
    bool SetSource(const sp<OggVorbisResource>& source);

private:
    // One vorbisfile read into the buffer: bytes read, 0 at the end of the stream or of its
    // playable links, or a negative error.
    long ReadSome(char* at, int32_t room);
    bool SeekToStart();
    // Takes the clone of the origin this decoder reads; false when none can be had.
    bool OpenStream();

    sp<OggVorbisResource> origin_;
    sp<OggVorbisResource> stream_;
    // Links past these have other channels or rate than the first: the stream ends there,
    // since their samples would play in the first one's layout and speed.
    int playableLinks_ = 0;
    // Nothing has been read since the stream was opened or rewound, so a rewind (a
    // costly seek in vorbisfile) has nothing to do.
    bool atStart_ = false;
};

} // namespace Dix
