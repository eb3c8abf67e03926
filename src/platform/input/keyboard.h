#pragma once

#include "platform/input/acquirable_device.h"
#include "platform/input/input_records.h"
#include "platform/input/key_replay.h"

#include <optional>

namespace plat::input {

// The keyboard: its state is the one built from key events, or, when a replay is given,
// the replay's next frame (real key events are then ignored).
class Keyboard : public AcquirableDevice {
public:
    explicit Keyboard(std::optional<KeyReplay> replay = std::nullopt);

    // Fills all 256 key bytes. On failure the record is left as it was.
    Result Read(KeyboardState& out);

private:
    std::optional<KeyReplay> replay_;
};

} // namespace plat::input
