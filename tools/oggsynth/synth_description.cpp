/*
 * Turns the text into a Description one line at a time. Each line loses its comment, its first
 * word picks the kind, and the rest becomes a key=value map from which the helpers overwrite
 * defaults for the keys that are present. A format line sets the stream values, a tone or noise
 * line adds one voice, and a melody line adds one voice per note. The first error stops the parse:
 * the helper that finds it sets the message, and the outer loop puts the line number in front.
 */
#include "synth_description.h"

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace oggsynth {

namespace {

using Fields = std::map<std::string, std::string>;

// Splits each token at its first '=', so "a=b=c" gives key "a" and value "b=c". A repeated key
// keeps its last value.
bool SplitFields(std::istringstream& in, Fields& fields, std::string& error)
{
    std::string token;
    while (in >> token) {
        const auto eq = token.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "expected key=value, got '" + token + "'";
            return false;
        }
        fields[token.substr(0, eq)] = token.substr(eq + 1);
    }
    return true;
}

// A missing key counts as success and leaves value alone, so callers load the default into it
// first.
bool Number(const Fields& f, const char* key, double& value, std::string& error)
{
    const auto it = f.find(key);
    if (it == f.end())
        return true;
    char* end = nullptr;
    value = std::strtod(it->second.c_str(), &end);
    // Rejects text with no number, trailing characters as in "5Hz", and "inf", "nan" or a number
    // too large for a double.
    if (end == it->second.c_str() || *end != '\0' || !std::isfinite(value)) {
        error = std::string("bad number for ") + key;
        return false;
    }
    return true;
}

// "noise" is not among the names, so wave=noise is an error; noise is chosen by the line kind
// instead.
bool ParseWave(const Fields& f, Wave& wave, std::string& error)
{
    static const std::map<std::string, Wave> names = { { "sine", Wave::Sine }, { "square", Wave::Square },
        { "saw", Wave::Saw }, { "triangle", Wave::Triangle } };
    const auto it = f.find("wave");
    if (it == f.end())
        return true;
    const auto w = names.find(it->second);
    if (w == names.end()) {
        error = "unknown wave " + it->second;
        return false;
    }
    wave = w->second;
    return true;
}

// Note names such as C5, F#4 or Bb3; A4 is 440 Hz.
bool NoteFrequency(const std::string& note, double& hz)
{
    // Semitones are counted up from C because octave numbers change at C, while the index runs
    // from A.
    static const int semitone[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G')
        return false;
    int n = semitone[note[0] - 'A'];
    size_t i = 1;
    // A flat or sharp may carry n out of 0 to 11, which lands in the neighbouring octave: Cb4
    // gives 60 - 1 = 59, the same as B3.
    if (note[i] == '#' || note[i] == 'b')
        n += note[i++] == '#' ? 1 : -1;
    // Exactly one octave digit must remain. The length test comes first, so "C#" is refused before
    // note[i] is examined.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8')
        return false;
    // A4 gives (4 + 1) * 12 + 9 = 69 and so 440 Hz; C5 gives 72, three semitones higher, about
    // 523.25 Hz.
    const int midi = (note[i] - '0' + 1) * 12 + n;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

bool CommonVoice(const Fields& f, Voice& v, std::string& error)
{
    // Number reads doubles, and a double holds every 32-bit seed exactly.
    double seed = v.seed;
    if (!Number(f, "start", v.start, error) || !Number(f, "dur", v.duration, error)
        || !Number(f, "amp", v.amplitude, error) || !Number(f, "attack", v.attack, error)
        || !Number(f, "release", v.release, error) || !Number(f, "pan", v.pan, error)
        || !Number(f, "seed", seed, error))
        return false;
    v.seed = static_cast<unsigned>(seed);
    return true;
}

bool ParseFormat(const Fields& f, Description& d, std::string& error)
{
    // The -1 marks seconds and frames as not given. The other values start from d, so a second
    // format line keeps earlier settings it does not name, but the frame count is worked out anew.
    double rate = d.rate, channels = d.channels, seconds = -1, frames = -1, quality = d.quality,
           serial = d.serial;
    if (!Number(f, "rate", rate, error) || !Number(f, "channels", channels, error)
        || !Number(f, "seconds", seconds, error) || !Number(f, "frames", frames, error)
        || !Number(f, "quality", quality, error) || !Number(f, "serial", serial, error))
        return false;
    // The test runs on the doubles before they are narrowed, so channels=1.5 is refused rather
    // than cut to 1.
    if (rate < 1000 || rate > 200000 || (channels != 1 && channels != 2) || quality < -0.1 || quality > 1) {
        error = "format out of range";
        return false;
    }
    d.rate = static_cast<int>(rate);
    d.channels = static_cast<int>(channels);
    d.quality = static_cast<float>(quality);
    d.serial = static_cast<int>(serial);
    // frames= wins over seconds=, even when it is 0. With seconds=0.3 at rate 44100 the count is
    // 13230; with neither key it is 0.
    d.frames = frames >= 0 ? static_cast<long>(frames)
                           : static_cast<long>(std::lround(std::max(0.0, seconds) * rate));
    return true;
}

bool ParseMelody(const Fields& f, Description& d, std::string& error)
{
    Voice base;
    double step = 0.25;
    if (!CommonVoice(f, base, error) || !ParseWave(f, base.wave, error) || !Number(f, "step", step, error))
        return false;
    const auto notes = f.find("notes");
    if (notes == f.end() || step <= 0) {
        error = "melody needs notes= and a positive step=";
        return false;
    }
    // Fields were split at whitespace, so the list cannot contain spaces: "C5, E5" already fails
    // in SplitFields.
    std::istringstream list(notes->second);
    std::string note;
    // The index also advances on a rest, which therefore takes up one step. With step=0.25,
    // "C5,-,G5" starts G5 at 0.5 seconds after the melody's start.
    for (int i = 0; std::getline(list, note, ','); ++i) {
        if (note == "-")
            continue;
        Voice v = base;
        v.start = base.start + i * step;
        // Without dur= a note fills its step; a dur= longer than the step makes neighbouring notes
        // overlap.
        v.duration = base.duration > 0 ? base.duration : step;
        if (!NoteFrequency(note, v.frequency)) {
            error = "bad note " + note;
            return false;
        }
        d.voices.push_back(v);
    }
    return true;
}

// A comment starts with a '#' that begins a word, so sharps in note names stay.
std::string WithoutComment(const std::string& line)
{
    // In "notes=C5,F#4 # tune" the first '#' follows a letter and stays, the second follows a
    // space and ends the line. The cast is needed because isspace is undefined for negative char
    // values.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    return line;
}

bool ParseLine(const std::string& line, Description& d, std::string& error)
{
    std::istringstream in(WithoutComment(line));
    std::string kind;
    // A blank or comment-only line succeeds and adds nothing.
    if (!(in >> kind))
        return true;
    Fields f;
    if (!SplitFields(in, f, error))
        return false;
    if (kind == "format")
        return ParseFormat(f, d, error);
    if (kind == "melody")
        return ParseMelody(f, d, error);
    Voice v;
    if (kind == "noise") {
        v.wave = Wave::Noise;
        if (!CommonVoice(f, v, error))
            return false;
    } else if (kind == "tone") {
        if (!CommonVoice(f, v, error) || !ParseWave(f, v.wave, error)
            || !Number(f, "freq", v.frequency, error) || !Number(f, "to", v.slideTo, error))
            return false;
    } else {
        error = "unknown line kind " + kind;
        return false;
    }
    d.voices.push_back(v);
    return true;
}

} // namespace

// Results are added to out, which is not reset, so callers pass a fresh Description. After a
// failure it still holds what the earlier lines added.
bool ParseDescription(const std::string& text, Description& out, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!ParseLine(line, out, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

} // namespace oggsynth
