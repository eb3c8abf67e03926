#pragma once

// Row-vector, left-handed 3D math: a point v is transformed as v * M, matrices compose
// left to right (A * B applies A first), and a matrix is 16 floats in row order (_11 .. _44),
// the memory layout kept in save files and uploaded to shaders unchanged.

namespace dx {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix {
    float m[4][4] = {};

    static Matrix Identity();
    float* data() { return &m[0][0]; }
    const float* data() const { return &m[0][0]; }
};

static_assert(sizeof(Matrix) == 64);
static_assert(sizeof(Vec3) == 12);
static_assert(sizeof(Vec4) == 16);

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, float s);
Matrix operator*(const Matrix& a, const Matrix& b);

float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
// A zero vector normalises to zero.
Vec3 Vec3Normalize(const Vec3& v);
// (x, y, z, 1) * m, divided by the resulting w.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (x, y, z, 0) * m: direction only, no translation.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
Vec4 Vec4Transform(const Vec4& v, const Matrix& m);
// Cubic Hermite spline through p1 (s = 0) and p2 (s = 1) with tangents t1 and t2.
Vec3 Vec3Hermite(const Vec3& p1, const Vec3& t1, const Vec3& p2, const Vec3& t2, float s);

Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
// Returns false, and leaves out untouched, when m is singular.
bool MatrixInverse(const Matrix& m, Matrix* out);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixRotationZ(float angle);
// Roll about z, then pitch about x, then yaw about y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);

} // namespace dx
