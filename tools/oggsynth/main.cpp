// oggsynth DESCRIPTION OUTPUT.ogg
// Renders a text description of tones, noise and melodies and writes it as Ogg Vorbis.
#include "synth_description.h"
#include "synthesizer.h"
#include "vorbis_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// Exit status 2 means wrong usage and 1 a failure to read, parse, encode or write. The output file
// is opened after encoding has succeeded, so a bad description leaves an existing file as it was.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: oggsynth DESCRIPTION OUTPUT.ogg\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "oggsynth: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    oggsynth::Description description;
    std::string error;
    if (!oggsynth::ParseDescription(text, description, error)) {
        std::fprintf(stderr, "oggsynth: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<unsigned char> bytes;
    // The buffer length comes from description.frames, which stays 0 without a format line; the
    // result is then empty however many voices were parsed.
    const auto samples = oggsynth::Synthesize(description);
    if (!oggsynth::EncodeVorbis(samples, description.channels, description.rate, description.quality,
            description.serial, bytes, error)) {
        std::fprintf(stderr, "oggsynth: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Binary mode keeps the platform from translating bytes that look like line ends.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "oggsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
