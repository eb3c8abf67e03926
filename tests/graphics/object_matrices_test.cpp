/*
 * Checks two matrix helpers, one that appends a scale to a matrix and one that builds a pure turn
 * from two points.
 */
#include "graphics/object_matrices.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectMatrices, ScaleAppliesAfterTheMatrix)
{
    const dx::Matrix moved = dx::MatrixTranslation(1, 2, 3);
    dx::Matrix out;
    EXPECT_EQ(MultiplyScale(&moved, &out, { 2, 3, 4, 1 }), &out);
    // The point moves to (2, 3, 4) first and is then scaled to (4, 9, 16); scaling first would
    // give (3, 5, 7).
    const dx::Vec3 p = dx::Vec3TransformCoord({ 1, 1, 1 }, out);
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, 9.0f);
    EXPECT_FLOAT_EQ(p.z, 16.0f);
}

TEST(ObjectMatrices, BillboardIsARotationWithoutTranslation)
{
    const dx::Matrix b = MakeBillboardMatrix({ 30, -40, 50 }, { 0, 10, 0 });
    EXPECT_EQ(b.m[3][0], 0.0f);
    EXPECT_EQ(b.m[3][1], 0.0f);
    EXPECT_EQ(b.m[3][2], 0.0f);
    for (const dx::Vec3& axis : { dx::Vec3 { 1, 0, 0 }, dx::Vec3 { 0, 1, 0 }, dx::Vec3 { 0, 0, 1 } })
        EXPECT_NEAR(dx::Vec3Length(dx::Vec3TransformNormal(axis, b)), 1.0f, 1e-5f);
}

} // namespace
