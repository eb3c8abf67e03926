/*
 * Builds and combines the matrices that place and turn 3D objects, and measures the distance
 * between two points.
 */
#include "graphics/object_matrices.h"

#include <cmath>

dx::Matrix* MakeIdentityMatrix(dx::Matrix* m)
{
    *m = dx::Matrix::Identity();
    return m;
}

void SetMatrixIdentity(dx::Matrix* m)
{
    *m = dx::Matrix::Identity();
}

dx::Matrix* MultiplyScale(const dx::Matrix* m, dx::Matrix* dst, const dx::Vec4& s)
{
    *dst = *m * dx::MatrixScaling(s.x, s.y, s.z);
    return dst;
}

dx::Matrix MakeBillboardMatrix(const dx::Vec3& eye, const dx::Vec3& at)
{
    const dx::Vec3 toObject = at - eye;
    const float length = dx::Vec3Length(toObject);
    // Negated so that a NaN length also ends in identity.
    if (!(length > 1e-6f))
        return dx::Matrix::Identity();
    dx::Vec3 up { 0, 1, 0 };
    // The cross product's length is the distance times the sine of the angle to +y, so scaling the
    // limit by the distance leaves a test of the angle alone.
    if (dx::Vec3Length(dx::Vec3Cross(up, toObject)) <= 1e-6f * length)
        up = { 0, 0, 1 };
    dx::Matrix facing;
    if (!dx::MatrixInverse(dx::MatrixLookAtLH(eye, at, up), &facing))
        return dx::Matrix::Identity();
    facing.m[3][0] = facing.m[3][1] = facing.m[3][2] = 0.0f;
    return facing;
}

float Distance3(const dx::Vec4& a, const dx::Vec4& b)
{
    const float ex = a.x - b.x, ey = a.y - b.y, ez = a.z - b.z;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}
