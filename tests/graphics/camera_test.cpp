/*
 * Checks camera slots and camera matrices against values worked out by hand. The slot tests share
 * the table behind GetCameras, where a zero active field marks a slot as free. The matrix tests
 * fill in a local Camera, call its update or setup method and compare fields or transformed
 * points.
 */
#include "graphics/camera.h"

#include <gtest/gtest.h>

namespace {

class Cameras : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset keeps the active flag, so it is cleared separately; otherwise slots taken by an
        // earlier test would stay taken.
        for (int i = 0; i < kCameraCount; ++i) {
            GetCameras()[i].Reset();
            GetCameras()[i].active = 0;
        }
    }
};

TEST_F(Cameras, AllocateTakesTheFirstFreeAndFailsWhenFull)
{
    Camera source;
    source.farPlane = 123.0f;
    EXPECT_EQ(AllocateCamera(source), 0);
    EXPECT_EQ(AllocateCamera(source), 1);
    GetCameras()[0].active = 0;
    EXPECT_EQ(AllocateCamera(source), 0);
    for (int i = 2; i < kCameraCount; ++i)
        ASSERT_EQ(AllocateCamera(source), i);
    // The table is now full of cameras with far plane 123, so a 9 in a slot would show that the
    // refused camera overwrote it.
    Camera other;
    other.farPlane = 9.0f;
    EXPECT_EQ(AllocateCamera(other), -1);
    for (int i = 0; i < kCameraCount; ++i)
        EXPECT_EQ(GetCameras()[i].farPlane, 123.0f);
}

TEST_F(Cameras, CopyAndResetLeaveTheActiveFlag)
{
    Camera source;
    source.active = 1;
    source.position = { 1, 2, 3, 1 };
    Camera& target = GetCameras()[5];
    target = source;
    EXPECT_EQ(target.active, 0);
    EXPECT_EQ(target.position.y, 2.0f);
    target.active = 1;
    target.farPlane = 5.0f;
    target.Reset();
    EXPECT_EQ(target.active, 1);
    EXPECT_EQ(target.farPlane, 4000.0f);
    EXPECT_EQ(target.position.x, 0.0f);
}

TEST_F(Cameras, UpdateFromMatrixPutsTheEyeBehindThePosition)
{
    Camera c;
    c.position = { 10, 20, 30, 1 };
    // The eye sits 2 units back along the rig's z axis: 30 - 2 = 28 unrotated, and 10 - 2 = 8 on x
    // after the yaw.
    c.UpdateFromMatrix();
    EXPECT_FLOAT_EQ(c.eye.x, 10);
    EXPECT_FLOAT_EQ(c.eye.z, 28);
    EXPECT_FLOAT_EQ(c.lookAt.z, 30);
    // Yaw a quarter turn: the rig's -z turns to -x.
    c.rotation = { 0, 1.5707964f, 0, 1 };
    c.UpdateFromMatrix();
    EXPECT_NEAR(c.eye.x, 8, 1e-5);
    EXPECT_NEAR(c.eye.z, 30, 1e-5);
}

TEST_F(Cameras, OrthoMapsTheVirtualScreenWithTheTunedScale)
{
    Camera c;
    c.SetOrtho2D();
    struct {
        float x, y, clipX, clipY;
    } points[] = { { 0, 0, -1.00064f, 1.00036f }, { 640, 360, 0, 0 }, { 1280, 720, 1.00064f, -1.00036f } };
    // Moves the screen's centre to the origin, so (640, 360) lands on clip (0, 0). The corners
    // land just past 1, and y changes sign because screen y runs down.
    dx::Matrix toScreen = dx::MatrixTranslation(-640, -360, 0) * c.view * c.projection;
    for (const auto& p : points) {
        dx::Vec3 clip = dx::Vec3TransformCoord({ p.x, p.y, 0.5f }, toScreen);
        EXPECT_NEAR(clip.x, p.clipX, 1e-5);
        EXPECT_NEAR(clip.y, p.clipY, 1e-5);
        EXPECT_FLOAT_EQ(clip.z, 0.5f);
    }
}

TEST_F(Cameras, Default3DLooksAtTheOriginFromBehind)
{
    Camera c;
    // Set before SetDefault3D, which builds it into the projection: depth 1 must fall at z 1000.
    c.farPlane = 1000.0f;
    c.SetDefault3D(0.7853982f);
    dx::Vec3 origin = dx::Vec3TransformCoord({ 0, 0, 0 }, c.view);
    EXPECT_NEAR(origin.x, 0, 1e-5);
    EXPECT_NEAR(origin.y, 0, 1e-5);
    EXPECT_NEAR(origin.z, 3.6055512f, 1e-5); // |(0, 2, -3)|
    dx::Vec3 farPoint = dx::Vec3TransformCoord({ 0, 0, 1000 }, c.projection);
    EXPECT_NEAR(farPoint.z, 1.0f, 1e-5);
    EXPECT_NEAR(c.projection.m[0][0] * 1.7777778f, c.projection.m[1][1], 1e-5);
}

} // namespace
