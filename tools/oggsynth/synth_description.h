#pragma once

#include <string>
#include <vector>

namespace oggsynth {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// One sounding event: a tone (optionally sliding to another frequency), a noise burst,
// or one note of a melody, with a linear attack and release.
struct Voice {
    Wave wave = Wave::Sine;
    double start = 0; // seconds
    double duration = 0; // seconds
    double frequency = 0; // Hz at the start
    double slideTo = 0; // Hz at the end; 0 keeps the frequency
    double amplitude = 0.5;
    double attack = 0.005;
    double release = 0.02;
    double pan = 0; // -1 left .. 1 right (stereo only)
    unsigned seed = 1;
};

struct Description {
    int rate = 44100;
    int channels = 1;
    long frames = 0;
    float quality = 0.3f;
    int serial = 0x5641;
    std::vector<Voice> voices;
};

// Parses the text form; on error returns false with a message naming the line.
//   format rate=44100 channels=1 seconds=0.3 (or frames=N) quality=0.3 serial=1
//   tone start=0 dur=0.2 freq=880 to=440 amp=0.5 attack=0.01 release=0.1 wave=square pan=0
//   noise start=0 dur=0.2 amp=0.3 release=0.1 seed=7
//   melody start=0 step=0.25 amp=0.3 wave=triangle notes=C5,E5,G5,-,C6
// A '#' at the start of a word starts a comment.
bool ParseDescription(const std::string& text, Description& out, std::string& error);

} // namespace oggsynth
