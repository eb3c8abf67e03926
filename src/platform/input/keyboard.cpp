#include "platform/input/keyboard.h"

#include "platform/input/event_state.h"

#include <utility>

namespace plat::input {

Keyboard::Keyboard(std::optional<KeyReplay> replay)
    : replay_(std::move(replay))
{
}

Result Keyboard::Read(KeyboardState& out)
{
    const Result readable = CheckReadable();
    if (readable != Result::Ok)
        return readable;
    if (replay_)
        replay_->NextFrame(out);
    else
        out = GetEventState().keys;
    return Result::Ok;
}

} // namespace plat::input
