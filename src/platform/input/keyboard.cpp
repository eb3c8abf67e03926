/*
 * Serves keyboard reads from a key source or from the shared event state.
 */
#include "platform/input/keyboard.h"

#include "platform/input/event_state.h"

#include <utility>

namespace plat::input {

Keyboard::Keyboard(std::unique_ptr<KeySource> source)
    : ownSource_(std::move(source))
    , source_(ownSource_.get())
{
}

Keyboard::Keyboard(KeySource& source)
    : source_(&source)
{
}

Result Keyboard::Read(KeyboardState& out)
{
    const Result readable = CheckReadable();
    if (readable != Result::Ok)
        return readable;
    // A source advances only after the check passes, so refused reads use up no frames.
    if (source_)
        source_->NextFrame(out);
    else
        out = GetEventState().keys;
    return Result::Ok;
}

} // namespace plat::input
