/*
 * Passes y, x, z because the library takes yaw before pitch.
 */
#include "graphics/matrix_helpers.h"

dx::Matrix MakeRotationMatrix(const dx::Vec4& rotation)
{
    return dx::MatrixRotationYawPitchRoll(rotation.y, rotation.x, rotation.z);
}
