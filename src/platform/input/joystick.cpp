/*
 * Wraps one open SDL joystick and turns its state into the game's record. Poll refreshes SDL's
 * state and detects unplugging; Read only converts what SDL currently holds, so a caller wanting
 * fresh values polls first.
 */
#include "platform/input/joystick.h"

#include <algorithm>
#include <cstdint>

namespace plat::input {
namespace {

constexpr std::uint32_t kHatCentred = 0xFFFFFFFF;
constexpr std::int64_t kSdlAxisMinimum = -32768;
constexpr std::int64_t kSdlAxisSpan = 65535;

} // namespace

Joystick::Joystick(SDL_Joystick* joystick)
    : joystick_(joystick)
{
}

Joystick::~Joystick()
{
    // The handle is closed while the subsystem that owns it is still running.
    SDL_JoystickClose(joystick_);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void Joystick::SetAxisRange(JoystickAxis axis, int minimum, int maximum)
{
    ranges_[static_cast<int>(axis)] = { minimum, maximum };
}

Result Joystick::Poll()
{
    const Result readable = CheckReadable();
    if (readable != Result::Ok)
        return readable;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick_)) {
        // Marking it disconnected makes later Acquire calls fail, and unacquiring makes the next
        // Poll or Read return NotAcquired.
        MarkDisconnected();
        Unacquire();
        return Result::InputLost;
    }
    return Result::Ok;
}

// SDL's -32768..32767 mapped linearly onto the axis range, rounded to nearest; an axis the
// device lacks reads 0.
std::int32_t Joystick::ScaledAxis(JoystickAxis axis) const
{
    const int index = static_cast<int>(axis);
    if (index >= SDL_JoystickNumAxes(joystick_))
        return 0;
    const std::int64_t raw = SDL_JoystickGetAxis(joystick_, index);
    const Range& range = ranges_[index];
    // The arithmetic is 64-bit because a wide range, or its product with a raw value, can exceed
    // 32 bits.
    const std::int64_t span = std::int64_t { range.maximum } - range.minimum;
    // With a range of -1000 to 1000, raw 0 gives (32768 * 2000 + 32767) / 65535 = 1000, so the
    // result is 0. The raw extremes land exactly on -1000 and 1000.
    return static_cast<std::int32_t>(
        range.minimum + ((raw - kSdlAxisMinimum) * span + kSdlAxisSpan / 2) / kSdlAxisSpan);
}

Result Joystick::Read(JoystickState& out)
{
    const Result readable = CheckReadable();
    if (readable != Result::Ok)
        return readable;
    // The order must match JoystickAxis, since the same index picks the SDL axis, its range and
    // the field.
    std::int32_t* const axes[]
        = { &out.x, &out.y, &out.z, &out.rx, &out.ry, &out.rz, &out.sliders[0], &out.sliders[1] };
    for (int i = 0; i < static_cast<int>(JoystickAxis::Count); ++i)
        *axes[i] = ScaledAxis(static_cast<JoystickAxis>(i));
    std::fill(std::begin(out.pov), std::end(out.pov), kHatCentred);
    // A device with 40 buttons fills only the 32 slots; with 10, the other 22 read up.
    const int buttons = std::min<int>(SDL_JoystickNumButtons(joystick_), std::size(out.buttons));
    for (int i = 0; i < static_cast<int>(std::size(out.buttons)); ++i)
        out.buttons[i] = i < buttons && SDL_JoystickGetButton(joystick_, i) ? kDownBit : 0;
    return Result::Ok;
}

} // namespace plat::input
