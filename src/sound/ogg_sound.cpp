/*
 * Connects a cached file, a decoder on it and the streamer for one device.
 */
#include "sound/ogg_sound.h"

#include "graphics/texture_manager.h"

cOggSound::cOggSound(Dix::WorkerMode mode)
    : streamer_(mode)
{
}

cOggSound::~cOggSound()
{
    // The worker stops before the decoder and source are released.
    streamer_.StopThread();
}

void cOggSound::Load(plat::audio::Device* device, const char* name)
{
    device_.Reset(device);
    source_ = GetTextureManager().LoadOggMemory(name);
    decoder_.Reset(new Dix::OggDecoder(source_));
    streamer_.SetDevice(device_);
    streamer_.SetDecoder(decoder_);
    streamer_.SetBufferVolume(0);
}
