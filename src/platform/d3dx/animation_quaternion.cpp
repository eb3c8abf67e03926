/*
 * Converts between matrices and separate scale, rotation and translation, so that poses can be
 * blended part by part and put together again. MatrixDecompose strips the scale from the rows and
 * hands the remaining rotation to QuaternionRotationMatrix; MatrixCompose goes back through
 * MatrixRotationQuaternion. Both directions rely on the same row-vector layout, so a sign changed
 * in one must change in the other.
 */
#include "platform/d3dx/animation_quaternion.h"

#include <cmath>

namespace dx {

float QuaternionDot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion QuaternionNormalize(const Quaternion& q)
{
    float len = std::sqrt(QuaternionDot(q, q));
    if (len == 0.0f)
        return {};
    float inv = 1.0f / len;
    return { q.x * inv, q.y * inv, q.z * inv, q.w * inv };
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t)
{
    float cosTheta = QuaternionDot(a, b);
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot means b lies the long way round; negating
    // its weight takes the short arc.
    if (cosTheta < 0.0f) {
        cosTheta = -cosTheta;
        sign = -1.0f;
    }
    float wa = 1.0f - t;
    float wb = t;
    // For nearly equal inputs sin(theta) is close to 0 and unfit as a divisor, so the linear
    // weights stay and the final normalise restores unit length.
    if (cosTheta < 0.9999f) {
        float theta = std::acos(cosTheta);
        float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    wb *= sign;
    Quaternion r { a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb };
    return QuaternionNormalize(r);
}

Matrix MatrixRotationQuaternion(const Quaternion& q)
{
    // Needs a unit q. A 90 degree turn about z has z = w = 0.707, which gives m[0][0] = 0 and
    // m[0][1] = 1: x turns to y.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix m = Matrix::Identity();
    m.m[0][0] = 1.0f - 2.0f * (yy + zz);
    m.m[0][1] = 2.0f * (xy + wz);
    m.m[0][2] = 2.0f * (xz - wy);
    m.m[1][0] = 2.0f * (xy - wz);
    m.m[1][1] = 1.0f - 2.0f * (xx + zz);
    m.m[1][2] = 2.0f * (yz + wx);
    m.m[2][0] = 2.0f * (xz + wy);
    m.m[2][1] = 2.0f * (yz - wx);
    m.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return m;
}

Quaternion QuaternionRotationMatrix(const Matrix& m)
{
    const auto& a = m.m;
    float trace = a[0][0] + a[1][1] + a[2][2];
    Quaternion q;
    // Each branch divides by four times the component it takes from the diagonal, picked so that s
    // is at least 2 for a rotation matrix. A half turn about x has the diagonal 1, -1, -1: w is 0
    // and the trace -1, so the second branch runs with s = 4 and x = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (a[1][2] - a[2][1]) / s;
        q.y = (a[2][0] - a[0][2]) / s;
        q.z = (a[0][1] - a[1][0]) / s;
    } else if (a[0][0] > a[1][1] && a[0][0] > a[2][2]) {
        float s = std::sqrt(1.0f + a[0][0] - a[1][1] - a[2][2]) * 2.0f;
        q.w = (a[1][2] - a[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (a[0][1] + a[1][0]) / s;
        q.z = (a[2][0] + a[0][2]) / s;
    } else if (a[1][1] > a[2][2]) {
        float s = std::sqrt(1.0f + a[1][1] - a[0][0] - a[2][2]) * 2.0f;
        q.w = (a[2][0] - a[0][2]) / s;
        q.x = (a[0][1] + a[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (a[1][2] + a[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + a[2][2] - a[0][0] - a[1][1]) * 2.0f;
        q.w = (a[0][1] - a[1][0]) / s;
        q.x = (a[2][0] + a[0][2]) / s;
        q.y = (a[1][2] + a[2][1]) / s;
        q.z = 0.25f * s;
    }
    return QuaternionNormalize(q);
}

bool MatrixDecompose(const Matrix& m, Decomposed* out)
{
    out->translation = { m.m[3][0], m.m[3][1], m.m[3][2] };
    Vec3 rows[3];
    float scale[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = { m.m[i][0], m.m[i][1], m.m[i][2] };
        scale[i] = Vec3Length(rows[i]);
    }
    // A mirrored basis keeps its handedness in the scale, not in the rotation.
    if (Vec3Dot(Vec3Cross(rows[0], rows[1]), rows[2]) < 0.0f)
        scale[0] = -scale[0];
    out->scale = { scale[0], scale[1], scale[2] };
    if (scale[0] == 0.0f || scale[1] == 0.0f || scale[2] == 0.0f) {
        out->rotation = {};
        return false;
    }
    Matrix r = Matrix::Identity();
    // Dividing by the signed scale turns a mirrored row 0 back: the diagonal -2, 1, 1 yields scale
    // -2, 1, 1 and the identity rotation.
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = rows[i].x / scale[i];
        r.m[i][1] = rows[i].y / scale[i];
        r.m[i][2] = rows[i].z / scale[i];
    }
    out->rotation = QuaternionRotationMatrix(r);
    return true;
}

Matrix MatrixCompose(const Decomposed& d)
{
    Matrix m = MatrixRotationQuaternion(d.rotation);
    // Scaling row i by s[i] forms S * R; scaling columns would form R * S.
    const float s[3] = { d.scale.x, d.scale.y, d.scale.z };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[i][j] *= s[i];
    m.m[3][0] = d.translation.x;
    m.m[3][1] = d.translation.y;
    m.m[3][2] = d.translation.z;
    return m;
}

} // namespace dx
