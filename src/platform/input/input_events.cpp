/*
 * Folds SDL events into one process-wide EventState that the devices read later. Key, button and
 * focus events overwrite a current level, while motion and wheel events add to totals that wait
 * for a mouse read.
 */
#include "platform/input/input_events.h"

#include "platform/input/event_state.h"
#include "platform/input/key_codes.h"

namespace plat::input {
namespace {

constexpr std::int32_t kWheelStepPerNotch = 120;

void SetKey(const SDL_KeyboardEvent& key, bool down)
{
    // A scancode without a key code gives 0 and is dropped, so byte 0 is not written here.
    if (const auto code = KeyCodeFromScancode(key.keysym.scancode))
        GetEventState().keys[code] = down ? kDownBit : 0;
}

// Left, right, middle and the first extra button, as the mouse record orders them.
int MouseButtonSlot(std::uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

void SetMouseButton(const SDL_MouseButtonEvent& button, bool down)
{
    const int slot = MouseButtonSlot(button.button);
    // Other buttons give -1, which must not reach the array index.
    if (slot >= 0)
        GetEventState().mouseButtons[slot] = down ? kDownBit : 0;
}

void AddWheel(const SDL_MouseWheelEvent& wheel)
{
    // A flipped wheel reports its sign reversed, so it is negated back: y = -2 flipped becomes 2
    // notches and adds 240.
    const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    GetEventState().wheel += notches * kWheelStepPerNotch;
}

void HandleWindowEvent(const SDL_WindowEvent& window)
{
    if (window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        GetEventState().focused = true;
    else if (window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        GetEventState().focused = false;
}

} // namespace

EventState& GetEventState()
{
    static EventState state;
    return state;
}

void ProcessEvent(const SDL_Event& e)
{
    auto& state = GetEventState();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        SetKey(e.key, e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // Several motion events can arrive between two reads, so they are summed: xrel 3 and then
        // -1 leave 2.
        state.motionX += e.motion.xrel;
        state.motionY += e.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        SetMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        AddWheel(e.wheel);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
    default:
        break;
    }
}

void ResetEventState()
{
    // Assigns into the same object, so references already taken from GetEventState stay valid.
    GetEventState() = EventState {};
}

} // namespace plat::input
