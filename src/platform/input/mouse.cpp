/*
 * Hands out the mouse movement gathered in the shared event state and zeroes it there; a refused
 * read leaves it accumulating.
 */
#include "platform/input/mouse.h"

#include "platform/input/event_state.h"

#include <algorithm>
#include <utility>

namespace plat::input {

Result Mouse::Read(MouseState& out)
{
    const Result readable = CheckReadable();
    if (readable != Result::Ok)
        return readable;
    auto& events = GetEventState();
    out.x = std::exchange(events.motionX, 0);
    out.y = std::exchange(events.motionY, 0);
    out.wheel = std::exchange(events.wheel, 0);
    // Copied without clearing, so a held button shows in each read.
    std::copy(std::begin(events.mouseButtons), std::end(events.mouseButtons), out.buttons);
    return Result::Ok;
}

} // namespace plat::input
