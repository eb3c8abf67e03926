/*
 * Renders each voice on its own and adds it into one zeroed, interleaved buffer. Clamping waits
 * until every voice has been added, so loud parts that cancel each other are not cut first. Phase
 * and noise state belong to a single voice, and noise starts from that voice's seed, so the same
 * description renders the same way each time.
 */
#include "synthesizer.h"

#include <algorithm>
#include <cmath>

namespace oggsynth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Where attack and release overlap, the lower ramp wins. With duration 0.02, attack 0.005 and
// release 0.02 the gain peaks at 0.8, at t = 0.004.
double Envelope(const Voice& v, double t)
{
    double gain = 1.0;
    if (v.attack > 0 && t < v.attack)
        gain = t / v.attack;
    const double left = v.duration - t;
    if (v.release > 0 && left < v.release)
        gain = std::min(gain, left / v.release);
    return std::max(0.0, gain);
}

double Oscillator(Wave wave, double phase, unsigned& noise)
{
    // The fraction of the current cycle, from 0 up to 1. The triangle goes from -1 at 0 through 1
    // at 0.5 and back.
    const double cycle = phase / kTwoPi - std::floor(phase / kTwoPi);
    switch (wave) {
    case Wave::Sine:
        return std::sin(phase);
    case Wave::Square:
        return cycle < 0.5 ? 1.0 : -1.0;
    case Wave::Saw:
        return 2.0 * cycle - 1.0;
    case Wave::Triangle:
        return cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle;
    case Wave::Noise:
        // Unsigned overflow wraps by definition, and the state is passed by reference so each
        // sample continues the sequence. Sixteen bits of it are scaled to -1 to 1.
        noise = noise * 1103515245u + 12345u;
        return static_cast<double>((noise >> 8) & 0xFFFF) / 32767.5 - 1.0;
    }
    return 0.0;
}

void AddVoice(const Voice& v, const Description& d, std::vector<float>& out)
{
    // A negative start moves the whole voice to frame 0; its beginning is not cut off.
    const long first = std::max(0L, static_cast<long>(std::lround(v.start * d.rate)));
    const long count = static_cast<long>(std::lround(v.duration * d.rate));
    // Panning lowers the far side and leaves the near one at full level: pan 0.5 gives left 0.5
    // and right 1. Mono ignores pan.
    const double left = d.channels == 2 ? std::min(1.0, 1.0 - v.pan) : 1.0;
    const double right = std::min(1.0, 1.0 + v.pan);
    const double endHz = v.slideTo > 0 ? v.slideTo : v.frequency;
    unsigned noise = v.seed;
    double phase = 0;
    for (long i = 0; i < count && first + i < d.frames; ++i) {
        const double t = static_cast<double>(i) / d.rate;
        const double s = Oscillator(v.wave, phase, noise) * v.amplitude * Envelope(v, t);
        const size_t at = static_cast<size_t>(first + i) * d.channels;
        out[at] += static_cast<float>(s * left);
        if (d.channels == 2)
            out[at + 1] += static_cast<float>(s * right);
        const double hz = v.frequency + (endHz - v.frequency) * (v.duration > 0 ? t / v.duration : 0);
        // Adding up phase step by step keeps the wave continuous while the frequency slides; a
        // slide from 880 to 440 Hz passes 660 Hz halfway.
        phase += kTwoPi * hz / d.rate;
    }
}

} // namespace

std::vector<float> Synthesize(const Description& d)
{
    std::vector<float> out(static_cast<size_t>(d.frames) * d.channels, 0.0f);
    for (const Voice& v : d.voices)
        AddVoice(v, d, out);
    for (float& s : out)
        s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

} // namespace oggsynth
