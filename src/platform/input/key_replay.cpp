/*
 * Parses a text script into steps, each a frame count with a full key table, and plays them back
 * one frame per call. Load reads the whole file and hands it to Parse, which rejects the entire
 * script at the first malformed line. NextFrame then walks the steps with two counters, the
 * current step and the frames already played in it.
 */
#include "platform/input/key_replay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace plat::input {
namespace {

constexpr std::string_view kBlanks = " \t\r";

// Splits off the next blank-separated word; empty at the end of the line.
std::string_view NextWord(std::string_view& line)
{
    const auto start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    // Without a further blank the search returns npos, which min turns into the line's length so
    // the last word is kept whole.
    const auto end = std::min(line.find_first_of(kBlanks), line.size());
    const auto word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

bool ParseNumber(std::string_view word, long minimum, long maximum, long& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end check rejects trailing characters: "12x" parses as 12 but stops before the x.
    return error == std::errc {} && end == word.data() + word.size() && value >= minimum && value <= maximum;
}

} // namespace

std::optional<KeyReplay> KeyReplay::Parse(std::string_view text, std::string_view sourceName)
{
    KeyReplay replay;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto lineEnd = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, lineEnd);
        // Skips the newline too; the clamp covers a last line that has none.
        text.remove_prefix(std::min(lineEnd + 1, text.size()));
        line = line.substr(0, std::min(line.find('#'), line.size()));

        const auto framesWord = NextWord(line);
        if (framesWord.empty())
            continue;
        Step step { 0, {} };
        // The minimum is 1 because NextFrame outputs a step before counting it, so a step of 0
        // frames would still play once.
        if (!ParseNumber(framesWord, 1, std::numeric_limits<int>::max(), step.frames)) {
            std::fprintf(stderr, "input replay %.*s:%d: frame count must be a whole number from 1\n",
                static_cast<int>(sourceName.size()), sourceName.data(), lineNumber);
            return std::nullopt;
        }
        // The line "3 200" holds code 200 down for three frames, and "5" alone leaves every key up
        // for five. Repeating a code changes nothing.
        for (auto word = NextWord(line); !word.empty(); word = NextWord(line)) {
            long code = 0;
            if (!ParseNumber(word, 0, 255, code)) {
                std::fprintf(stderr, "input replay %.*s:%d: key code must be a number from 0 to 255\n",
                    static_cast<int>(sourceName.size()), sourceName.data(), lineNumber);
                return std::nullopt;
            }
            step.keys[code] = kDownBit;
        }
        replay.steps_.push_back(step);
    }
    return replay;
}

std::optional<KeyReplay> KeyReplay::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "input replay %s: cannot be read\n", path.c_str());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

void KeyReplay::NextFrame(KeyboardState& out)
{
    if (step_ >= steps_.size()) {
        out.fill(0);
        return;
    }
    out = steps_[step_].keys;
    // For a step of 3 frames the counter reaches 3 on the third call, so the fourth call outputs
    // the next step.
    if (++frameInStep_ >= steps_[step_].frames) {
        ++step_;
        frameInStep_ = 0;
    }
}

} // namespace plat::input
