#pragma once

#include "platform/d3dx/math.h"

// Small matrix operations shared by the 3D objects (row-vector convention).

// m := identity; returns m.
dx::Matrix* MakeIdentityMatrix(dx::Matrix* m);
// m := identity.
void SetMatrixIdentity(dx::Matrix* m);
// dst := m x scaling (s.x, s.y, s.z); returns dst.
dx::Matrix* MultiplyScale(const dx::Matrix* m, dx::Matrix* dst, const dx::Vec4& s);

// The rotation that turns an object's local -z towards the eye: the inverse of the view
// from eye to at (up +y) without its translation. An object straight above or below the
// eye, where +y cannot serve as up, takes +z as up instead; one at the eye itself keeps
// identity.
dx::Matrix MakeBillboardMatrix(const dx::Vec3& eye, const dx::Vec3& at);

// |a - b| over x, y and z.
float Distance3(const dx::Vec4& a, const dx::Vec4& b);
