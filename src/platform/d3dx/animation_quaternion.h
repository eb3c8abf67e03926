#pragma once

#include "platform/d3dx/math.h"

namespace dx {

// A rotation quaternion, stored x, y, z, w. Its matrix follows the row-vector convention of
// math.h, so that v * MatrixRotationQuaternion(q) rotates v.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

float QuaternionDot(const Quaternion& a, const Quaternion& b);
// A zero quaternion normalises to the identity.
Quaternion QuaternionNormalize(const Quaternion& q);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b (or -b).
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);
Matrix MatrixRotationQuaternion(const Quaternion& q);
// The rotation of a pure rotation matrix (rows of unit length).
Quaternion QuaternionRotationMatrix(const Matrix& m);

struct Decomposed {
    Vec3 scale { 1, 1, 1 };
    Quaternion rotation;
    Vec3 translation;
};

// Splits m = S * R * T. Returns false for a matrix with a zero scale (the rotation is then the
// identity and the scale and translation are still filled in).
bool MatrixDecompose(const Matrix& m, Decomposed* out);
// S * R * T.
Matrix MatrixCompose(const Decomposed& d);

} // namespace dx
