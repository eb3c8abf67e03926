#pragma once

#include "platform/input/acquirable_device.h"
#include "platform/input/input_records.h"

#include <SDL.h>

namespace plat::input {

// Axes of the joystick record, in record order (the two sliders last).
enum class JoystickAxis { X, Y, Z, Rx, Ry, Rz, Slider0, Slider1, Count };

// The first joystick. Axes read in their ranges (0..65535 until set), 32 buttons, hats
// centred. Once unplugged it stays lost; it is not reopened.
class Joystick : public AcquirableDevice {
public:
    explicit Joystick(SDL_Joystick* joystick);
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    void SetAxisRange(JoystickAxis axis, int minimum, int maximum);

    // Brings the device's state up to date; InputLost once it has been unplugged.
    Result Poll();

    // On failure the record is left as it was.
    Result Read(JoystickState& out);

private:
    struct Range {
        int minimum = 0;
        int maximum = 65535;
    };

    std::int32_t ScaledAxis(JoystickAxis axis) const;

    SDL_Joystick* joystick_;
    Range ranges_[static_cast<int>(JoystickAxis::Count)];
};

} // namespace plat::input
