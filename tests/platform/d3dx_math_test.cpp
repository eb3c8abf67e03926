/*
 * Checks the matrix and vector functions of dx against results worked out by hand. Points are row
 * vectors multiplied from the left, so a product applies its factors from left to right. The tests
 * share only ExpectVec3 and keep no state, so their order does not matter.
 */
#include "platform/d3dx/math.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using dx::Matrix;
using dx::Vec3;

void ExpectVec3(const Vec3& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

TEST(D3dxMath, RowVectorOrderAppliesLeftMatrixFirst)
{
    // Scaling first gives (2, 2, 2) and the move then gives (3, 2, 2); the swapped product below
    // moves to (2, 1, 1) and doubles that to (4, 2, 2).
    Matrix m = dx::MatrixScaling(2, 2, 2) * dx::MatrixTranslation(1, 0, 0);
    ExpectVec3(dx::Vec3TransformCoord({ 1, 1, 1 }, m), 3, 2, 2);
    Matrix n = dx::MatrixTranslation(1, 0, 0) * dx::MatrixScaling(2, 2, 2);
    ExpectVec3(dx::Vec3TransformCoord({ 1, 1, 1 }, n), 4, 2, 2);
    // Translation lives in the fourth row.
    EXPECT_EQ(dx::MatrixTranslation(5, 6, 7).m[3][1], 6.0f);
}

TEST(D3dxMath, RotationsAreLeftHanded)
{
    // A quarter turn in radians carries each input axis exactly onto another axis, so a turn the
    // wrong way shows up as a -1.
    const float h = 1.5707964f;
    struct Case {
        const char* what;
        Matrix m;
        Vec3 in, out;
    } cases[] = {
        { "z 90", dx::MatrixRotationZ(h), { 1, 0, 0 }, { 0, 1, 0 } },
        { "yaw 90", dx::MatrixRotationYawPitchRoll(h, 0, 0), { 0, 0, 1 }, { 1, 0, 0 } },
        { "pitch 90", dx::MatrixRotationYawPitchRoll(0, h, 0), { 0, 1, 0 }, { 0, 0, 1 } },
        { "roll 90", dx::MatrixRotationYawPitchRoll(0, 0, h), { 1, 0, 0 }, { 0, 1, 0 } },
        // Roll first, then pitch, then yaw.
        { "roll then yaw", dx::MatrixRotationYawPitchRoll(h, 0, h), { 1, 0, 0 }, { 0, 1, 0 } },
        { "pitch then yaw", dx::MatrixRotationYawPitchRoll(h, h, 0), { 0, 1, 0 }, { 1, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectVec3(dx::Vec3TransformNormal(c.in, c.m), c.out.x, c.out.y, c.out.z);
    }
}

TEST(D3dxMath, LookAtPutsTargetOnPositiveZ)
{
    Matrix v = dx::MatrixLookAtLH({ 0, 0, -600 }, { 0, 0, 0 }, { 0, 1, 0 });
    ExpectVec3(dx::Vec3TransformCoord({ 0, 0, 0 }, v), 0, 0, 600);
    ExpectVec3(dx::Vec3TransformCoord({ 10, 20, 0 }, v), 10, 20, 600);
    Matrix side = dx::MatrixLookAtLH({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 });
    // Looking along +x, the world -z axis is on the viewer's right.
    ExpectVec3(dx::Vec3TransformCoord({ 0, 0, -1 }, side), 1, 0, 0);
}

TEST(D3dxMath, PerspectiveMapsNearAndFarToZeroAndOne)
{
    Matrix p = dx::MatrixPerspectiveFovLH(0.7853982f, 1.7777778f, 1.0f, 4000.0f);
    ExpectVec3(dx::Vec3TransformCoord({ 0, 0, 1 }, p), 0, 0, 0);
    ExpectVec3(dx::Vec3TransformCoord({ 0, 0, 4000 }, p), 0, 0, 1);
    // Half of the 45 degree vertical angle gives a y scale of about 2.414; dividing by the aspect
    // gives an x scale of about 1.358.
    float ys = 1.0f / std::tan(0.7853982f / 2);
    EXPECT_NEAR(p.m[1][1], ys, 1e-5f);
    EXPECT_NEAR(p.m[0][0], ys / 1.7777778f, 1e-5f);
    // With this 1 and the 0 below, w equals the view z, which is the divisor that brings z = 4000
    // to depth 1.
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST(D3dxMath, InverseUndoesAndSingularIsRefused)
{
    Matrix m = dx::MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f) * dx::MatrixScaling(2, 3, 4)
        * dx::MatrixTranslation(5, -6, 7);
    Matrix inv;
    ASSERT_TRUE(dx::MatrixInverse(m, &inv));
    Matrix id = m * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);

    // A zero z scale makes the determinant 0. The output is filled with 9s beforehand, so a
    // refusal that still wrote to it would be noticed.
    Matrix flat = dx::MatrixScaling(1, 1, 0);
    Matrix untouched = dx::MatrixTranslation(9, 9, 9);
    EXPECT_FALSE(dx::MatrixInverse(flat, &untouched));
    EXPECT_EQ(untouched.m[3][0], 9.0f);
}

TEST(D3dxMath, NormaliseAndHermite)
{
    // A zero vector has no length to divide by and must come back as zero, not NaN.
    ExpectVec3(dx::Vec3Normalize({ 0, 0, 0 }), 0, 0, 0);
    ExpectVec3(dx::Vec3Normalize({ 3, 0, 4 }), 0.6f, 0, 0.8f);

    // The start tangent points up and the end tangent down, and both lift the middle: 0.125 * 10 +
    // -0.125 * -10 = 2.5.
    Vec3 p1 { 0, 0, 0 }, p2 { 10, 0, 0 }, t1 { 0, 10, 0 }, t2 { 0, -10, 0 };
    ExpectVec3(dx::Vec3Hermite(p1, t1, p2, t2, 0), 0, 0, 0);
    ExpectVec3(dx::Vec3Hermite(p1, t1, p2, t2, 1), 10, 0, 0);
    // s = 0.5: h1 = h2 = 0.5, h3 = 0.125, h4 = -0.125.
    ExpectVec3(dx::Vec3Hermite(p1, t1, p2, t2, 0.5f), 5, 2.5f, 0);
}

TEST(D3dxMath, CoordDividesByWAndNormalIgnoresTranslation)
{
    Matrix m = dx::MatrixTranslation(1, 2, 3);
    ExpectVec3(dx::Vec3TransformNormal({ 1, 0, 0 }, m), 1, 0, 0);
    Matrix w = dx::MatrixScaling(1, 1, 1);
    // The transformed w is now 2, so (4, 6, 8) is halved.
    w.m[3][3] = 2.0f;
    ExpectVec3(dx::Vec3TransformCoord({ 4, 6, 8 }, w), 2, 3, 4);
}

} // namespace
