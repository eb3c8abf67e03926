/*
 * Turns the raw key, mouse and joystick records into edges and auto-repeat flags, and answers
 * input queries from both. UpdateInput has to run once a frame after the raw records are filled,
 * because each run shifts the current state into the previous one. Held queries use the raw
 * records alone, while the others also need a flag from the last update.
 */
#include "core/system_context.h"

#include "platform/input/key_codes.h"

#include <iterator>

namespace {

using namespace plat::input;

// On the -1000..1000 axes a direction is down only beyond this value: 900 is not down, 901 is.
constexpr std::int32_t kStickThreshold = 900;

bool IsDown(std::uint8_t stateByte)
{
    return (stateByte & kDownBit) != 0;
}

// Edges without repeat (mouse buttons).
void UpdateEdges(InputButtonState& state, bool down)
{
    // Saved before now is overwritten. A second update with unchanged input makes the two equal
    // and so ends the edge.
    state.before = state.now;
    state.now = down ? 1 : 0;
    state.triggered = state.now && !state.before;
    state.released = state.before && !state.now;
}

// Edges and auto-repeat (keys and pad entries).
void UpdateEdgesAndRepeat(InputButtonState& state, bool down, std::int32_t interval, std::int32_t delay)
{
    UpdateEdges(state, down);
    state.repeat = 0;
    // While up, the counter is kept loaded with the delay. With delay 20 and interval 5, a key
    // held from update 1 fires there, then at updates 21, 26 and 31.
    if (!state.now) {
        state.counter = delay;
        return;
    }
    if (state.triggered) {
        state.repeat = 1;
    } else if (state.counter <= 0) {
        state.repeat = 1;
        state.counter = interval;
    }
    state.counter -= 1;
}

const SystemContext& Context()
{
    return GetSystemContext();
}

bool IsKeyHeld(int code)
{
    // The code is not range-checked here, so callers must pass one within the key array.
    return IsDown(Context().keys[code]);
}

bool KeyTriggered(int code)
{
    // The raw byte is tested too, because the flag stays set until the next UpdateInput while the
    // byte may already have changed.
    return IsKeyHeld(code) && Context().keyStates[code].triggered;
}

bool KeyRepeated(int code)
{
    return IsKeyHeld(code) && Context().keyStates[code].repeat;
}

bool PadTriggered(int entry)
{
    return Context().IsPadPressed(entry) && Context().padStates[entry].triggered;
}

bool PadRepeated(int entry)
{
    return Context().IsPadPressed(entry) && Context().padStates[entry].repeat;
}

} // namespace

SystemContext& GetSystemContext()
{
    static SystemContext context;
    return context;
}

void SystemContext::UpdateInput()
{
    for (int entry = 0; entry < kPadEntryCount; ++entry)
        UpdateEdgesAndRepeat(padStates[entry], IsPadPressed(entry), repeatInterval, repeatDelay);
    for (std::size_t code = 0; code < keys.size(); ++code)
        UpdateEdgesAndRepeat(keyStates[code], IsDown(keys[code]), repeatInterval, repeatDelay);
    for (std::size_t button = 0; button < std::size(mouseButtonStates); ++button)
        UpdateEdges(mouseButtonStates[button], IsDown(mouse.buttons[button]));
}

bool SystemContext::IsPadPressed(int entry) const
{
    switch (entry) {
    case kPadUp:
        return joystick.y < -kStickThreshold;
    case kPadDown:
        return joystick.y > kStickThreshold;
    case kPadRight:
        return joystick.x > kStickThreshold;
    case kPadLeft:
        return joystick.x < -kStickThreshold;
    default: {
        // Entry 6 gives joystick button 2. A negative entry gives a negative button and reads as
        // not down.
        const int button = entry - kPadButton0;
        return button >= 0 && button < static_cast<int>(std::size(joystick.buttons))
            && IsDown(joystick.buttons[button]);
    }
    }
}

bool SystemContext::IsKeyTriggered(int code) const
{
    return code >= 0 && code < static_cast<int>(keys.size()) && IsDown(keys[code])
        && keyStates[code].triggered;
}

bool IsUpHeld()
{
    return IsKeyHeld(kKeyUp) || Context().IsPadPressed(kPadUp);
}

bool IsDownHeld()
{
    return IsKeyHeld(kKeyDown) || Context().IsPadPressed(kPadDown);
}

bool IsLeftHeld()
{
    return IsKeyHeld(kKeyLeft) || Context().IsPadPressed(kPadLeft);
}

bool IsRightHeld()
{
    return IsKeyHeld(kKeyRight) || Context().IsPadPressed(kPadRight);
}

bool IsUpTriggered()
{
    // The key and the pad have separate edges, so pushing the stick up while the key is already
    // held still triggers.
    return KeyTriggered(kKeyUp) || PadTriggered(kPadUp);
}

bool IsDownTriggered()
{
    return KeyTriggered(kKeyDown) || PadTriggered(kPadDown);
}

bool IsZTriggered()
{
    return KeyTriggered(kKeyZ) || PadTriggered(kPadButton0);
}

bool IsXTriggered()
{
    return KeyTriggered(kKeyX) || PadTriggered(kPadButton1);
}

bool IsUpRepeated()
{
    // The repeat flag is also set in the update of the press itself, so the first press counts
    // without a separate triggered test.
    return KeyRepeated(kKeyUp) || PadRepeated(kPadUp);
}

bool IsDownRepeated()
{
    return KeyRepeated(kKeyDown) || PadRepeated(kPadDown);
}

bool IsLeftRepeated()
{
    return KeyRepeated(kKeyLeft) || PadRepeated(kPadLeft);
}

bool IsRightRepeated()
{
    return KeyRepeated(kKeyRight) || PadRepeated(kPadRight);
}
