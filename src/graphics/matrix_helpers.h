#pragma once

#include "platform/d3dx/math.h"

// The rotation of an object or camera rig from its rotation vector (radians: x pitch,
// y yaw, z roll): roll first, then pitch, then yaw.
dx::Matrix MakeRotationMatrix(const dx::Vec4& rotation);
