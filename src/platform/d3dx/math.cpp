/*
 * Computes vector and matrix products, an inverse, and the transforms for placing objects, viewing
 * and projecting. Vectors are rows multiplied from the left, so a matrix's rows 0 to 2 are the
 * images of the axes and row 3 is the translation. The builders fill those rows directly, and the
 * point and direction transforms both go through Vec4Transform, differing in the w they pass. The
 * functions share no state.
 */
#include "platform/d3dx/math.h"

#include <cmath>
#include <utility>

namespace dx {

Matrix Matrix::Identity()
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
Vec3 operator*(const Vec3& a, float s)
{
    return { a.x * s, a.y * s, a.z * s };
}
Matrix operator*(const Matrix& a, const Matrix& b)
{
    return MatrixMultiply(a, b);
}

float Vec3Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Vec3Cross(const Vec3& a, const Vec3& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

float Vec3Length(const Vec3& v)
{
    return std::sqrt(Vec3Dot(v, v));
}

Vec3 Vec3Normalize(const Vec3& v)
{
    float len = Vec3Length(v);
    // Only an exact zero length is caught here; it would otherwise divide by zero and give NaNs.
    if (len == 0.0f)
        return {};
    return v * (1.0f / len);
}

Vec4 Vec4Transform(const Vec4& v, const Matrix& m)
{
    const float in[4] = { v.x, v.y, v.z, v.w };
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
    return { out[0], out[1], out[2], out[3] };
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m)
{
    Vec4 r = Vec4Transform({ v.x, v.y, v.z, 1.0f }, m);
    // A w of 0 has no finite point, so the result is the zero vector instead of infinities.
    float inv = r.w != 0.0f ? 1.0f / r.w : 0.0f;
    return { r.x * inv, r.y * inv, r.z * inv };
}

Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m)
{
    Vec4 r = Vec4Transform({ v.x, v.y, v.z, 0.0f }, m);
    return { r.x, r.y, r.z };
}

Vec3 Vec3Hermite(const Vec3& p1, const Vec3& t1, const Vec3& p2, const Vec3& t2, float s)
{
    float s2 = s * s;
    float s3 = s2 * s;
    // The weights of p1, p2, t1 and t2 in turn. At s = 0 only h1 is 1 and the rest are 0, at s = 1
    // only h2; at s = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = -2.0f * s3 + 3.0f * s2;
    float h3 = s3 - 2.0f * s2 + s;
    float h4 = s3 - s2;
    return p1 * h1 + p2 * h2 + t1 * h3 + t2 * h4;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j]
                + a.m[i][3] * b.m[3][j];
    return r;
}

bool MatrixInverse(const Matrix& src, Matrix* out)
{
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    // The left half starts as src and the right half as the identity; the row steps that turn the
    // left into the identity turn the right into the inverse.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = src.m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // Dividing by the largest remaining entry of the column limits rounding error and steps
        // past a zero on the diagonal.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // The limit is absolute, so a matrix scaling an axis by less than 1e-12 also counts as
        // singular.
        if (std::fabs(a[pivot][col]) < 1e-12)
            return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            // Kept in a copy because the loop overwrites a[r][col] when j reaches col.
            double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    // out is written only after every pivot has passed, so it may point to src itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out->m[i][j] = static_cast<float>(a[i][j + 4]);
    return true;
}

Matrix MatrixTranslation(float x, float y, float z)
{
    Matrix r = Matrix::Identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float x, float y, float z)
{
    // Starts from all zeros, not the identity, so the last diagonal entry has to be set too.
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix MatrixRotationZ(float angle)
{
    Matrix r = Matrix::Identity();
    float c = std::cos(angle);
    float s = std::sin(angle);
    // A positive angle turns +x towards +y: at 90 degrees (1, 0, 0) becomes row 0, (0, 1, 0).
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    Matrix rz = MatrixRotationZ(roll);
    Matrix rx = Matrix::Identity();
    float cp = std::cos(pitch), sp = std::sin(pitch);
    rx.m[1][1] = cp;
    rx.m[1][2] = sp;
    rx.m[2][1] = -sp;
    rx.m[2][2] = cp;
    Matrix ry = Matrix::Identity();
    float cy = std::cos(yaw), sy = std::sin(yaw);
    ry.m[0][0] = cy;
    // Positive yaw turns +z towards +x, and positive pitch above turns +y towards +z.
    ry.m[0][2] = -sy;
    ry.m[2][0] = sy;
    ry.m[2][2] = cy;
    return rz * rx * ry;
}

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    // The camera's axes in world space. up must not be parallel to the view direction, or x and y
    // both come out zero. y needs no normalising, as z and x are perpendicular unit vectors.
    Vec3 z = Vec3Normalize(at - eye);
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    Vec3 y = Vec3Cross(z, x);
    Matrix r = Matrix::Identity();
    // The axes go into columns, the inverse of a rotation; the last row then moves eye to the
    // origin.
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    r.m[3][0] = -Vec3Dot(x, eye);
    r.m[3][1] = -Vec3Dot(y, eye);
    r.m[3][2] = -Vec3Dot(z, eye);
    return r;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    float ys = 1.0f / std::tan(fovY * 0.5f);
    float xs = ys / aspect;
    Matrix r;
    r.m[0][0] = xs;
    r.m[1][1] = ys;
    // Maps depth to 0..1 after the division by w, which is the view-space z. With zNear 1 and zFar
    // 100, z = 1 gives 0, and z = 100 gives 100 over a w of 100, so 1.
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

} // namespace dx
