#pragma once

#include "platform/input/acquirable_device.h"
#include "platform/input/input_records.h"
#include "platform/input/key_source.h"

#include <memory>

namespace plat::input {

// The keyboard: its state is the one built from key events, or, when a key source is
// given, the source's next frame (real key events are then ignored).
class Keyboard : public AcquirableDevice {
public:
    Keyboard() = default;
    // Reads from a source of its own, such as a replay file.
    explicit Keyboard(std::unique_ptr<KeySource> source);
    // Reads from a source that outlives the keyboard.
    explicit Keyboard(KeySource& source);

    // Fills all 256 key bytes. On failure the record is left as it was.
    Result Read(KeyboardState& out);

private:
    std::unique_ptr<KeySource> ownSource_;
    KeySource* source_ = nullptr;
};

} // namespace plat::input
