/*
 * Checks a quad object on a recording device: how it fills its position and UV buffers, moves by
 * tweens and launches, turns towards camera 1 and is drawn. Create binds a quad to the device and
 * registers it in the ordering table; SetSize, SetUVRect and SetTexture then fill the buffers,
 * Update works out the world matrix, and a draw pass leaves its calls in the log for the tests to
 * read. Table and cameras are reached through global functions, so a quad has to leave the table
 * when it is destroyed, and tests that depend on the camera place it first.
 */
#include "fake_clock.h"
#include "graphics/matrix_helpers.h"
#include "graphics/obj3d.h"
#include "graphics_fixture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace graphicstest;

constexpr int kTextureSlot = 10;

// A quad on the recording device, with a 64 x 32 texture in slot 10 for the tests that
// want one.
class Quad : public GraphicsFixture {
protected:
    // The handle is filled in by hand to match the texture loaded straight into the slot;
    // SetTexture takes the quad's size from its width and height.
    void SetUp() override
    {
        Start({ { "sys/t.png", SolidPng(64, 32, 0xFFFFFFFF) } });
        ASSERT_EQ(gm().LoadTexture(kTextureSlot, "sys/t.png", 0), kTextureSlot);
        std::strcpy(handle.name, "sys/t.png");
        handle.slot = kTextureSlot;
        handle.width = 64;
        handle.height = 32;
    }

    gpu::Device* device() { return gm().device; }

    std::vector<float> BufferFloats(const gpu::Buffer* b)
    {
        std::vector<float> f(b->size() / sizeof(float));
        std::memcpy(f.data(), b->bytes().data(), b->size());
        return f;
    }

    TextureHandle handle;
};

void ExpectNear(const dx::Vec3& got, const dx::Vec3& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(Quad, CreateNeedsADeviceAndRegistersOnce)
{
    cObj3D quad;
    EXPECT_FALSE(quad.Create(nullptr));
    EXPECT_FALSE(GetOrderingTable().IsRegistered(&quad));
    ASSERT_TRUE(quad.Create(device()));
    EXPECT_FALSE(quad.Create(device()));
    EXPECT_TRUE(GetOrderingTable().IsRegistered(&quad));
    EXPECT_EQ(quad.drawListKind, 2);
    EXPECT_NE(quad.flags & kDrawnFlag, 0u);
    ASSERT_NE(quad.effect, nullptr);
    EXPECT_STREQ(quad.effect->name, "effect/basic.fx");
    EXPECT_EQ(quad.material.diffuse.a, 255.0f);
    EXPECT_EQ(quad.material.power, 0.0f);
}

TEST_F(Quad, DestroyingLeavesTheTable)
{
    // Only the address is kept, as a key to look up after the object is gone; it is not
    // dereferenced here.
    const cOt* gone = nullptr;
    {
        cObj3D quad;
        quad.Create(device());
        gone = &quad;
    }
    EXPECT_FALSE(GetOrderingTable().IsRegistered(gone));
}

TEST_F(Quad, TextureSizesTheQuadAndANullTextureKeepsTheSize)
{
    cObj3D quad;
    quad.Create(device());
    quad.color = 0x80FF0000u;
    quad.SetTexture(&handle);
    EXPECT_EQ(quad.texture, &handle);
    EXPECT_EQ(quad.size.x, 64.0f);
    EXPECT_EQ(quad.size.y, 32.0f);
    // The corners lie half the size either side of the origin, 64 / 2 = 32 and 32 / 2 = 16, in the
    // strip's order: top left, top right, bottom left, bottom right.
    ASSERT_NE(quad.positionBuffer, nullptr);
    EXPECT_EQ(BufferFloats(quad.positionBuffer),
        (std::vector<float> { -32, 16, 0, 32, 16, 0, -32, -16, 0, 32, -16, 0 }));
    // SetTexture has brought colorFloat up to date without an Update: 0x80FF0000 is alpha 128 and
    // red 255.
    EXPECT_NEAR(quad.colorFloat.x, 1.0f, 1e-6f);
    EXPECT_NEAR(quad.colorFloat.w, 128 / 255.0f, 1e-6f);

    quad.SetTexture(nullptr);
    EXPECT_EQ(quad.texture, nullptr);
    EXPECT_EQ(quad.size.x, 64.0f);
    EXPECT_NE(quad.positionBuffer, nullptr);
}

TEST_F(Quad, SetSizeResetsTheTextureRectangle)
{
    cObj3D quad;
    quad.Create(device());
    quad.SetSize(10, 20);
    quad.SetUVRect(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(BufferFloats(quad.uvBuffer),
        (std::vector<float> { 0.25f, 0.5f, 0.75f, 0.5f, 0.25f, 1.0f, 0.75f, 1.0f }));
    // Even an unchanged size puts the rectangle back to u 0 to 1 and v -1 to 0, so a caller has to
    // set its own rectangle after the size.
    quad.SetSize(10, 20);
    EXPECT_EQ(quad.uvRect.y, -1.0f);
    EXPECT_EQ(BufferFloats(quad.uvBuffer), (std::vector<float> { 0, -1, 1, -1, 0, 0, 1, 0 }));
}

// Without Create there is no device to make buffers on, and the size stays 0 instead of being kept
// for later.
TEST_F(Quad, GeometryWaitsForADevice)
{
    cObj3D quad;
    quad.SetSize(10, 20);
    quad.SetUVRect(0, 0, 1, 1);
    quad.SetTexture(&handle);
    EXPECT_EQ(quad.positionBuffer, nullptr);
    EXPECT_EQ(quad.uvBuffer, nullptr);
    EXPECT_EQ(quad.size.x, 0.0f);
}

TEST_F(Quad, TweensApplyUntilTheirEndAndThenLetGo)
{
    cObj3D quad;
    quad.Create(device());
    quad.tweens[cObj3D::kTweenPosition].SetPath({ 0, 0, 0, 1 }, { 10, 0, 0, 1 }, 5, cTween::kLinear);
    quad.tweens[cObj3D::kTweenScale].SetPath({ 1, 1, 1, 1 }, { 3, 3, 3, 1 }, 2, cTween::kLinear);
    // The first update gives a tween's start value, so five position steps of 2 end on the sixth.
    // Scale waits two updates at 1, then gives 1, 2, 3 and is done on the fifth.
    quad.tweens[cObj3D::kTweenScale].delay = 2;
    std::vector<float> x, s;
    for (int i = 0; i < 6; ++i) {
        quad.Update();
        x.push_back(quad.position.x);
        s.push_back(quad.scale.x);
    }
    EXPECT_EQ(x, (std::vector<float> { 0, 2, 4, 6, 8, 10 }));
    EXPECT_EQ(s, (std::vector<float> { 1, 1, 1, 2, 3, 3 }));
    // Both have finished: the owner's values stay.
    quad.position.x = 99;
    quad.scale.x = 7;
    quad.Update();
    EXPECT_EQ(quad.position.x, 99.0f);
    EXPECT_EQ(quad.scale.x, 7.0f);
}

TEST_F(Quad, AlphaTweenRoundsUpAndClamps)
{
    const struct {
        float a;
        uint32_t alpha;
    } cases[] = { { 0.5f, 128 }, { 0.0f, 0 }, { 1.0f, 255 }, { 0.002f, 1 }, { 1.7f, 255 }, { -0.3f, 0 } };
    // 255 * 0.5 = 127.5 becomes 128 and 255 * 0.002 = 0.51 becomes 1, so a faint quad does not
    // drop to alpha 0. Start and end are equal, so one update shows the value, and the low 24 bits
    // of the colour must survive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        cObj3D quad;
        quad.Create(device());
        quad.color = 0xFF123456u;
        quad.tweens[cObj3D::kTweenAlpha].SetPath({ c.a, 0, 0, 1 }, { c.a, 0, 0, 1 }, 1, cTween::kLinear);
        quad.Update();
        EXPECT_EQ(quad.color, (c.alpha << 24) | 0x123456u);
        EXPECT_NEAR(quad.colorFloat.w, c.alpha / 255.0f, 1e-6f);
    }
}

TEST_F(Quad, WithoutBillboardTheQuadNeverYaws)
{
    cObj3D quad;
    quad.billboard = 0;
    quad.rotation = { 0.3f, 1.2f, 0.5f, 1 };
    quad.scale = { 2, 2, 2, 1 };
    quad.localOffset = { 1, 0, 0, 1 };
    quad.position = { 5, 6, 7, 1 };
    quad.positionOffset = { 0, 1, 0, 1 };
    GetCameras()[1].position = { 5, 6, 17, 1 };
    quad.Update();
    EXPECT_EQ(quad.rotation.y, 0.0f);
    // The pivot offset (1,0,0) is turned but not scaled by 2, while the direction (0,0,1) does
    // come out with length 2.
    const dx::Matrix unyawed = MakeRotationMatrix({ 0.3f, 0, 0.5f, 1 });
    // The local origin sits at the pivot turned by pitch and roll only, then moved.
    ExpectNear(dx::Vec3TransformCoord({ 0, 0, 0 }, quad.world),
        dx::Vec3TransformCoord({ 1, 0, 0 }, unyawed) + dx::Vec3 { 5, 7, 7 });
    ExpectNear(
        dx::Vec3TransformNormal({ 0, 0, 1 }, quad.world), dx::Vec3TransformNormal({ 0, 0, 2 }, unyawed));
    // Measured from position alone: the camera is 10 away along z, and counting positionOffset
    // would give sqrt(101), about 10.05.
    EXPECT_FLOAT_EQ(quad.cameraDistance, 10.0f);
}

TEST_F(Quad, BillboardFacesCameraOneFromEveryDirection)
{
    const struct {
        const char* name;
        dx::Vec4 camera;
        dx::Vec4 object;
    } cases[] = {
        { "in front", { 0, 0, -600, 1 }, { 0, 0, 0, 1 } },
        { "oblique", { 300, 200, 100, 1 }, { 10, 20, 30, 1 } },
        { "behind", { 0, 50, 400, 1 }, { 0, 0, 0, 1 } },
        { "straight above", { 4, 500, 6, 1 }, { 4, 0, 6, 1 } },
        { "straight below", { 0, -80, 0, 1 }, { 0, 20, 0, 1 } },
    };
    // Straight above and below are the edge cases: the direction to the camera has no horizontal
    // part there, so it gives no yaw.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cObj3D quad;
        quad.position = c.object;
        quad.rotation = { 0, 0, 0.7f, 1 }; // a roll turns the quad within its own plane
        GetCameras()[1].position = c.camera;
        quad.Update();
        const dx::Vec3 toCamera = dx::Vec3Normalize(
            { c.camera.x - c.object.x, c.camera.y - c.object.y, c.camera.z - c.object.z });
        // The front (clockwise) face of the quad looks along its local -z.
        ExpectNear(dx::Vec3Normalize(dx::Vec3TransformNormal({ 0, 0, -1 }, quad.world)), toCamera);
        ExpectNear(dx::Vec3TransformCoord({ 0, 0, 0 }, quad.world), { c.object.x, c.object.y, c.object.z });
        // The direction check alone would pass a mirrored quad. In a pure rotation x cross y is
        // local +z, which points away from the camera and gives -1; mirrored axes would give +1.
        const dx::Vec3 x = dx::Vec3TransformNormal({ 1, 0, 0 }, quad.world);
        const dx::Vec3 y = dx::Vec3TransformNormal({ 0, 1, 0 }, quad.world);
        EXPECT_LT(dx::Vec3Dot(dx::Vec3Cross(x, y), toCamera), -0.99f) << "mirrored";
    }
}

TEST_F(Quad, BillboardAtTheCameraItselfStaysFinite)
{
    cObj3D quad;
    // The direction to the camera has length 0, and dividing by that would spread NaN through the
    // matrix. The quad keeps its unturned axes instead, so local (1,0,0) lands at (4,4,5).
    quad.position = { 3, 4, 5, 1 };
    GetCameras()[1].position = { 3, 4, 5, 1 };
    quad.Update();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(quad.world.m[r][c]));
    ExpectNear(dx::Vec3TransformCoord({ 1, 0, 0 }, quad.world), { 4, 4, 5 });
}

TEST_F(Quad, LaunchMovesByTheWholeDisplacementEveryUpdate)
{
    // Starting just before the clock wraps checks the unsigned difference.
    for (uint32_t start : { 5000u, 0xFFFFFF00u }) {
        SCOPED_TRACE(start);
        FakeClock clock(start);
        cObj3D quad;
        quad.position = { 1, 2, 3, 1 };
        quad.Update();
        EXPECT_EQ(quad.position.y, 2.0f) << "moves before any launch";
        quad.Launch({ 1, 4, 0, 1 }, { 0, -2, 0, 1 });
        EXPECT_EQ(quad.launchTime, start);
        // Each update adds the full displacement since the launch, not just the part since the
        // last update, so x ends at 1 + 0.1 + 0.25 + 0.4 = 1.75 and not at 1.4.
        double x = 1, y = 2;
        // From the second start the clock wraps after 256 ms, so at 400 ms it reads 144, and the
        // unsigned difference still gives 400.
        for (uint32_t ms : { 100u, 250u, 400u }) {
            clock.Set(start + ms);
            quad.Update();
            const double t = ms / 1000.0;
            x += 1 * t;
            y += 4 * t - 2 * 0.5 * t * t;
            EXPECT_NEAR(quad.position.x, x, 1e-5);
            EXPECT_NEAR(quad.position.y, y, 1e-5);
            EXPECT_EQ(quad.position.z, 3.0f);
        }
    }
}

class QuadDraw : public Quad {
protected:
    // One ordering-table pass with the quad as its only object.
    void DrawPass()
    {
        log().ClearLogs();
        GetOrderingTable().Draw(device());
    }
};

TEST_F(QuadDraw, DrawsTheStripWithItsPassAndCountUnlit)
{
    const struct {
        uint8_t pass;
        int32_t count;
        uint32_t destBlend;
        uint32_t zWrite;
    } cases[] = { { 0, 1, gpu::kBlendInvSrcAlpha, 1 }, { 1, 3, gpu::kBlendOne, 0 } };
    // The quad lives inside the loop body, so the table holds just one per case. Pass 0 blends by
    // alpha and writes depth, pass 1 adds to the target and leaves depth alone, and the count is
    // how often the strip is drawn.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.pass));
        cObj3D quad;
        quad.Create(device());
        quad.SetTexture(&handle);
        // 51 / 255 = 0.2, the alpha expected in g_color below.
        quad.SetAlpha(51);
        quad.pass = c.pass;
        quad.drawCount = c.count;
        GetCameras()[1].position = { 0, 0, -600, 1 };
        quad.Update();
        DrawPass();
        ASSERT_EQ(log().draws.size(), size_t(c.count));
        for (const auto& d : log().draws) {
            EXPECT_EQ(d.primitive, gpu::PrimitiveType::TriangleStrip);
            EXPECT_EQ(d.primitiveCount, 2u);
            EXPECT_EQ(d.Get(gpu::RenderState::Lighting), 0u);
            EXPECT_EQ(d.Get(gpu::RenderState::DestBlend), c.destBlend);
            EXPECT_EQ(d.Get(gpu::RenderState::ZWriteEnable), c.zWrite);
            EXPECT_EQ(d.texture0, gm().textureSlots[kTextureSlot].texture);
            EXPECT_EQ(d.declaration, quad.declaration);
            const float* color = d.FindUniform("g_color");
            ASSERT_NE(color, nullptr);
            EXPECT_NEAR(color[3], 0.2f, 1e-6f);
            const float* wvp = d.FindUniform("g_wvp");
            ASSERT_NE(wvp, nullptr);
            // Vectors are rows here, so world comes first and projection last.
            const dx::Matrix want = quad.world * GetCameras()[1].view * GetCameras()[1].projection;
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(wvp[i], want.data()[i]);
        }
    }
}

TEST_F(QuadDraw, LightingComesBackAfterTheQuad)
{
    cObj3D quad;
    quad.Create(device());
    quad.SetSize(4, 4);
    // The quad draws unlit, so lighting starts switched on to show that the old value is put back.
    device()->SetRenderState(gpu::RenderState::Lighting, 1);
    quad.DrawQuad(device());
    uint32_t lighting = 0;
    device()->GetRenderState(gpu::RenderState::Lighting, &lighting);
    EXPECT_EQ(lighting, 1u);
}

TEST_F(QuadDraw, WithoutATextureOnlyTheColourReachesTheEffect)
{
    cObj3D quad;
    quad.Create(device());
    quad.SetTexture(nullptr);
    // With no texture to take a size from, only SetSize gives the quad a shape, and without one it
    // would not be drawn.
    quad.SetSize(8, 8);
    DrawPass();
    ASSERT_EQ(log().draws.size(), 1u);
    EXPECT_EQ(log().draws[0].texture0, nullptr);
}

TEST_F(QuadDraw, HiddenOrShapelessQuadsDrawNothing)
{
    // Each quad has a single reason to be skipped: hidden has a shape but no drawn flag, shapeless
    // never gets a size, and farOut has both but asks for a missing pass.
    cObj3D hidden, shapeless, farOut;
    for (cObj3D* q : { &hidden, &shapeless, &farOut })
        q->Create(device());
    hidden.SetSize(4, 4);
    hidden.flags &= ~kDrawnFlag;
    farOut.SetSize(4, 4);
    farOut.pass = 7; // a pass the effect does not have
    DrawPass();
    EXPECT_TRUE(log().draws.empty());
}

} // namespace
