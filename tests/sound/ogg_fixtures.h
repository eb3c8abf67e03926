#pragma once

// Ogg Vorbis fixtures made by the oggsynth tool, and a reference decode that goes to
// vorbisfile directly.
#include "graphics/ogg_cache.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// A steady tone of exactly `frames` frames.
inline Bytes Tone(long frames, int channels = 1, int rate = 44100, double hz = 440, double amp = 0.5)
{
    std::ostringstream d;
    d << "format rate=" << rate << " channels=" << channels << " frames=" << frames << "\n"
      << "tone start=0 dur=" << static_cast<double>(frames) / rate << " freq=" << hz << " amp=" << amp
      << " attack=0.002 release=0.002\n";
    return Synth(d.str());
}

inline Bytes ToneSeconds(double seconds, int channels = 1, int rate = 44100, double hz = 440)
{
    return Tone(static_cast<long>(seconds * rate + 0.5), channels, rate, hz);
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
