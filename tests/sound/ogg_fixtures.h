#pragma once

// Ogg Vorbis fixtures made by the oggsynth tool, and a reference decode that goes to
// vorbisfile directly.
#include "graphics/ogg_cache.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace soundtest {

using Bytes = std::vector<uint8_t>;

// The encoded bytes of a description (cached per process).
inline Bytes Synth(const std::string& description)
{
    static std::map<std::string, Bytes> made;
    static testsupport::TempDir dir;
    if (auto it = made.find(description); it != made.end())
        return it->second;
    const auto index = std::to_string(made.size());
    const auto in = dir / ("f" + index + ".synth");
    const auto out = dir / ("f" + index + ".ogg");
    dir.write("f" + index + ".synth", description);
    const std::string command
        = std::string(VALNERIA_BUILD_DIR "/tools/oggsynth/oggsynth ") + in.string() + " " + out.string();
    if (std::system(command.c_str()) != 0)
        return {};
    const auto bytes = testsupport::readFile(out);
    return made[description] = Bytes(bytes.begin(), bytes.end());
}

// A steady tone of exactly `frames` frames. The links of a chained file differ in their serial
// numbers; the tool's own is 0x5641.
inline Bytes Tone(
    long frames, int channels = 1, int rate = 44100, double hz = 440, double amp = 0.5, int serial = 0x5641)
{
    std::ostringstream d;
    d << "format rate=" << rate << " channels=" << channels << " frames=" << frames << " serial=" << serial
      << "\n"
      << "tone start=0 dur=" << static_cast<double>(frames) / rate << " freq=" << hz << " amp=" << amp
      << " attack=0.002 release=0.002\n";
    return Synth(d.str());
}

inline Bytes ToneSeconds(double seconds, int channels = 1, int rate = 44100, double hz = 440)
{
    return Tone(static_cast<long>(seconds * rate + 0.5), channels, rate, hz);
}

// The checksum of an Ogg page (CRC-32, polynomial 0x04C11DB7, no reflection), taken with
// its own field as zeros.
inline uint32_t OggPageCrc(const uint8_t* page, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(i >= 22 && i < 26 ? 0 : page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// A mono stream whose identification header (alone on the first page) claims `channels`:
// its setup couples nothing, so it decodes as that many channels, the others silent.
inline Bytes WithChannels(Bytes mono, int channels)
{
    const size_t segments = mono.at(26);
    size_t page = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        page += mono.at(27 + i);
    mono.at(27 + segments + 11) = static_cast<uint8_t>(channels);
    const uint32_t crc = OggPageCrc(mono.data(), page);
    for (int i = 0; i < 4; ++i)
        mono.at(22 + i) = static_cast<uint8_t>(crc >> (8 * i));
    return mono;
}

// A chained file: complete streams one after another.
inline Bytes Chain(std::initializer_list<Bytes> links)
{
    Bytes file;
    for (const Bytes& link : links)
        file.insert(file.end(), link.begin(), link.end());
    return file;
}

// The whole stream as 16-bit little-endian PCM bytes.
inline Bytes ReferenceDecode(const Bytes& encoded)
{
    testsupport::TempDir dir;
    dir.write("ref.ogg", encoded);
    OggVorbis_File vf;
    Bytes pcm;
    if (ov_fopen((dir / "ref.ogg").c_str(), &vf) != 0)
        return pcm;
    char chunk[4096];
    int link = 0;
    for (long n; (n = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &link)) > 0;)
        pcm.insert(pcm.end(), chunk, chunk + n);
    ov_clear(&vf);
    return pcm;
}

// Archive members a test makes up, with a count of how often each name was read.
struct FakeMembers {
    std::map<std::string, Bytes> files;
    std::map<std::string, int> reads;

    OggMemberReader Reader()
    {
        return [this](const char* name, std::vector<uint8_t>& bytes) {
            ++reads[name];
            const auto it = files.find(name);
            if (it == files.end())
                return false;
            bytes = it->second;
            return true;
        };
    }
};

} // namespace soundtest
