#pragma once

#include "platform/input/input_records.h"
#include "platform/input/key_source.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::input {

// A recorded sequence of keyboard states, one per successful keyboard read. The text
// format has one step a line: a frame count, then the key codes (decimal, 0-255) held down
// for those frames; "#" starts a comment, blank lines are skipped. After the last step
// every key reads up.
class KeyReplay : public KeySource {
public:
    // Null with a message on stderr naming the line when the text is malformed.
    static std::optional<KeyReplay> Parse(std::string_view text, std::string_view sourceName);
    // Null with a message on stderr when the file cannot be read or is malformed.
    static std::optional<KeyReplay> Load(const std::string& path);

    // Writes the next frame's keys and moves on.
    void NextFrame(KeyboardState& out) override;

private:
    struct Step {
        long frames;
        KeyboardState keys;
    };

    std::vector<Step> steps_;
    std::size_t step_ = 0;
    long frameInStep_ = 0;
};

} // namespace plat::input
