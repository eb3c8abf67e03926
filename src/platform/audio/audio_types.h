#pragma once

#include <cstdint>

// Plain records and constants of the sound device layer. The numeric values of the flags
// match the values the game code passes, so its literals keep their meaning.
namespace plat::audio {

enum class Result { Ok, Fail, InvalidParam, BadFormat };

inline bool Succeeded(Result r)
{
    return r == Result::Ok;
}

constexpr uint16_t kFormatPcm = 1;

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

struct BufferDesc {
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
};

struct DeviceCaps {
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t minSampleRate = 0;
    uint32_t maxSampleRate = 0;
    uint32_t maxBuffers = 0;
};

constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kBufferCtrl3d = 0x10;
constexpr uint32_t kBufferCtrlFrequency = 0x20;
constexpr uint32_t kBufferCtrlPan = 0x40;
constexpr uint32_t kBufferCtrlVolume = 0x80;
constexpr uint32_t kBufferCtrlPositionNotify = 0x100;
constexpr uint32_t kBufferGlobalFocus = 0x8000;

constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kLockEntireBuffer = 0x2;

constexpr int kCooperativePriority = 2;
constexpr uint32_t kSpeakerStereo = 4;

constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;

constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
constexpr uint32_t kMinSampleRate = 100;
constexpr uint32_t kMaxSampleRate = 200000;

// The mix the device produces: interleaved signed 16-bit stereo.
constexpr uint32_t kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// Linear gain of an attenuation in hundredths of a decibel; the minimum is silence.
float GainFromVolume(int32_t volume);

// Whether a PCM format is consistent and within the device's limits.
Result ValidatePcmFormat(const WaveFormat& format, bool allowEightBit);

// Whether a secondary buffer may be made with this format and size (16-bit only).
Result ValidateBufferFormat(const WaveFormat& format, uint32_t bufferBytes);

} // namespace plat::audio
