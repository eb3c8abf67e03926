/*
 * Converts volumes to gains and checks wave formats, with ValidateBufferFormat adding size limits
 * and the 16-bit rule.
 */
#include "platform/audio/audio_types.h"

#include <cmath>

namespace plat::audio {

float GainFromVolume(int32_t volume)
{
    if (volume <= kVolumeMin)
        return 0.0f;
    // 2000 hundredths of a decibel are a factor of ten in amplitude: -2000 gives 0.1 and 0 gives
    // 1.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

Result ValidatePcmFormat(const WaveFormat& f, bool allowEightBit)
{
    const bool bitsOk = f.bitsPerSample == 16 || (allowEightBit && f.bitsPerSample == 8);
    if (f.formatTag != kFormatPcm || f.channels < 1 || f.channels > 2 || !bitsOk)
        return Result::BadFormat;
    if (f.samplesPerSec < kMinSampleRate || f.samplesPerSec > kMaxSampleRate)
        return Result::BadFormat;
    // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs
    // blockAlign 4 and avgBytesPerSec 176400.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8
        || f.avgBytesPerSec != f.blockAlign * f.samplesPerSec)
        return Result::BadFormat;
    return Result::Ok;
}

Result ValidateBufferFormat(const WaveFormat& f, uint32_t bufferBytes)
{
    if (const Result r = ValidatePcmFormat(f, false); r != Result::Ok)
        return r;
    if (bufferBytes < kMinBufferBytes || bufferBytes > kMaxBufferBytes || bufferBytes < f.blockAlign)
        return Result::InvalidParam;
    return Result::Ok;
}

} // namespace plat::audio
