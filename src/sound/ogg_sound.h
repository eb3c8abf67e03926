#pragma once

#include "platform/audio/audio_device.h"
#include "sound/dix_holders.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_source.h"
#include "sound/sound_streamer.h"

#include <cstdint>

// One sound channel: a cached encoded file, a decoder on it and the streamer playing it.
class cOggSound {
public:
    explicit cOggSound(Dix::WorkerMode mode = Dix::WorkerMode::Thread);
    ~cOggSound();
    cOggSound(const cOggSound&) = delete;
    cOggSound& operator=(const cOggSound&) = delete;

    // Loads the named file from the sound cache into the streamer; success shows as the
    // streamer's ready flag.
    void Load(plat::audio::Device* device, const char* name);

    Dix::SoundStreamer& Streamer() { return streamer_; }
    const Dix::sp<Dix::OggVorbisMemory>& Source() const { return source_; }
    bool HasDevice() const { return static_cast<bool>(device_); }
    int32_t ChannelIndex() const { return channelIndex_; }
    void SetChannelIndex(int32_t index) { channelIndex_ = index; }

private:
    Dix::Com_ptr<plat::audio::Device> device_;
    Dix::sp<Dix::OggVorbisMemory> source_;
    Dix::sp<Dix::OggDecoder> decoder_;
    Dix::SoundStreamer streamer_;
    int32_t channelIndex_ = 0;
};
