/*
 * Turns a Vorbis stream into fixed-size blocks of 16-bit PCM. SetSource keeps the loaded source as
 * origin and takes the format from its first link; the first Decode or Rewind then borrows a
 * clone, so several decoders can read one source at separate positions. Decode repeats ReadSome
 * until the block is full or the stream ends, and goes through SeekToStart when looping. Until
 * SetSource has succeeded, Decode and GetWaveFormat return false.
 */
#include "sound/ogg_decoder.h"

#include <algorithm>
#include <cstring>

namespace Dix {

namespace {
constexpr int32_t kReadBytes = 4096;
// Holes in a damaged stream are skipped; this many in a row end the decode.
constexpr int kMaxHolesInARow = 16;
} // namespace

void PCMDecoder::Clear()
{
    loop_ = false;
    ready_ = false;
    channels_ = 0;
    rate_ = 0;
    bits_ = 0;
}

bool PCMDecoder::GetWaveFormat(plat::audio::WaveFormat& f) const
{
    if (!ready_)
        return false;
    f.formatTag = plat::audio::kFormatPcm;
    f.channels = static_cast<uint16_t>(channels_);
    f.samplesPerSec = static_cast<uint32_t>(rate_);
    f.bitsPerSample = static_cast<uint16_t>(bits_);
    // Bytes per frame: 16 bits and 2 channels give 4, which at 44100 Hz makes 176400 bytes per
    // second.
    f.blockAlign = static_cast<uint16_t>(bits_ * channels_ / 8);
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    f.extraSize = 0;
    return true;
}

OggDecoder::OggDecoder(const sp<OggVorbisResource>& source)
{
    SetSource(source);
}

OggDecoder::~OggDecoder()
{
    PCMDecoder::Clear();
    // The stream is let go before the origin, so its pool still exists to take the clone back if
    // this is the origin's last holder.
    stream_.Clear();
    origin_.Clear();
}

bool OggDecoder::SetSource(const sp<OggVorbisResource>& source)
{
    // This also switches looping off, so SetLoop has to come after SetSource.
    PCMDecoder::Clear();
    stream_.Clear();
    origin_.Clear();
    if (!source || !source->IsReady())
        return false;
    const vorbis_info* info = ov_info(&source->GetFile(), 0);
    if (!info || info->channels < 1)
        return false;
    origin_ = source;
    playableLinks_ = source->PlayableLinks();
    channels_ = info->channels;
    rate_ = static_cast<int32_t>(info->rate);
    bits_ = 16;
    ready_ = true;
    atStart_ = true;
    return true;
}

bool OggDecoder::OpenStream()
{
    if (!stream_)
        stream_ = origin_->Clone();
    return static_cast<bool>(stream_);
}

long OggDecoder::ReadSome(char* at, int32_t room)
{
    if (!OpenStream())
        return OV_EREAD;
    int link = 0;
    // Cleared before the read, so that even a failed read makes the next rewind do a real seek.
    atStart_ = false;
    const long n = ov_read(&stream_->GetFile(), at, std::min(kReadBytes, room), 0, 2, 1, &link);
    // Bytes from a link past the playable ones are reported as 0; Decode does not count them and
    // its final memset wipes them.
    return n > 0 && link >= playableLinks_ ? 0 : n;
}

bool OggDecoder::Decode(void* buffer, int32_t size, int32_t* written, bool* end)
{
    if (!ready_)
        return false;
    if (!buffer || size < 0) {
        if (end)
            *end = true;
        if (written)
            *written = 0;
        return false;
    }
    if (end)
        *end = false;
    auto* out = static_cast<char*>(buffer);
    // A stereo frame is 4 bytes, so a 4098-byte buffer gets at most 4096 bytes of sound and 2 zero
    // bytes.
    const int32_t frame = channels_ * 2;
    int32_t sum = 0;
    bool justRewound = false;
    int holes = 0;
    // A remainder smaller than one frame stays zero: vorbisfile cannot fill it.
    while (size - sum >= frame) {
        const long n = ReadSome(out + sum, size - sum);
        // The 16th hole in a row falls through to the test below, where its negative code ends the
        // stream.
        if (n == OV_HOLE && ++holes < kMaxHolesInARow)
            continue;
        if (n <= 0) {
            // The end of the stream, or an error treated as its end.
            if (loop_ && !justRewound && SeekToStart()) {
                justRewound = true;
                continue;
            }
            if (end)
                *end = true;
            break;
        }
        sum += static_cast<int32_t>(n);
        justRewound = false;
        holes = 0;
    }
    std::memset(out + sum, 0, size - sum);
    // The count leaves out the zero padding.
    if (written)
        *written = sum;
    return true;
}

bool OggDecoder::SeekToStart()
{
    if (!OpenStream())
        return false;
    if (!atStart_ && ov_time_seek(&stream_->GetFile(), 0.0) == 0)
        atStart_ = true;
    return atStart_;
}

void OggDecoder::Rewind()
{
    if (ready_)
        SeekToStart();
}

sp<PCMDecoder> OggDecoder::Clone() const
{
    auto* copy = new OggDecoder;
    // A copy that gets no stream is returned not ready rather than as an empty holder, so callers
    // check IsReady. The loop flag is not carried over.
    if (ready_ && copy->SetSource(origin_) && !copy->OpenStream())
        copy->Clear();
    sp<PCMDecoder> result;
    result.Reset(copy);
    return result;
}

} // namespace Dix
