#pragma once

#include <string>
#include <vector>

namespace oggsynth {

// Encodes interleaved float samples as one Ogg Vorbis stream with a fixed serial number
// and quality, so the same input always gives the same bytes.
bool EncodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial,
    std::vector<unsigned char>& out, std::string& error);

} // namespace oggsynth
