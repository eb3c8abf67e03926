#pragma once

#include "platform/input/acquirable_device.h"
#include "platform/input/input_records.h"

namespace plat::input {

// The mouse, with relative axes: each read returns the motion and wheel turns since the
// previous read and the buttons as they are.
class Mouse : public AcquirableDevice {
public:
    // On failure the record is left as it was.
    Result Read(MouseState& out);
};

} // namespace plat::input
