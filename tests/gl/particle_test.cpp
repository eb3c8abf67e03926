#include "../graphics/fake_clock.h"
#include "gl_scene_fixture.h"
#include "graphics/camera.h"
#include "graphics/particle.h"
#include "graphics/reduced_resolution_pass.h"

namespace {

using namespace gltest;

// One particle that starts at the origin with a fixed velocity, lives 100 seconds and is
// born at once: a point sprite of 40 pixels, moved only by the effect's time.
class GlParticle : public GlScene {
protected:
    void SetUp() override { Open({ { "sys/white.png", graphicstest::SolidPng(8, 8, 0xFFFFFFFF) } }); }

    void Emit(cParticle& p, float velocityX, bool textured = true)
    {
        p.count = 1; // additive: several on one spot would saturate
        p.sizeBase = 40;
        p.sizeRange = 0;
        p.velocityBase = { velocityX, 0, 0, 1 };
        p.velocityRange = { 0, 0, 0, 1 };
        p.value1Base = 100;
        p.value1Range = 0;
        p.value2Range = 0;
        p.colorBase = { 1, 0.5f, 0, 1 };
        p.acceleration = { 0, 0, 0, 1 };
        p.texture = textured ? &handles[0] : nullptr;
        ASSERT_TRUE(p.Create(gm().device));
        p.UpdateBillboardMatrix();
    }
};

TEST_F(GlParticle, PointSpritesShowAtTheEmitterWithTheirColourAndSize)
{
    graphicstest::FakeClock clock(1000);
    cParticle p;
    Emit(p, 0);
    const auto px = Frame();
    EXPECT_TRUE(Near(At(px, 640, 360), 0xFFFF8000, 4));
    EXPECT_TRUE(Near(At(px, 640 + 15, 360 - 15), 0xFFFF8000, 4)); // inside the 40-pixel square
    EXPECT_TRUE(Near(At(px, 640 + 25, 360), 0xFF000000));
    EXPECT_TRUE(Near(At(px, 640, 360 + 25), 0xFF000000));
}

TEST_F(GlParticle, EffectMovesThemByTheTimeSinceCreation)
{
    graphicstest::FakeClock clock(1000);
    cParticle p;
    Emit(p, 50);
    clock.Advance(2000); // 100 units along x: about 145 pixels to the right
    const auto px = Frame();
    EXPECT_TRUE(Near(At(px, 640, 360), 0xFF000000));
    EXPECT_TRUE(Near(At(px, 785, 360), 0xFFFA7D00, 4)); // faded by 2 of its 100 seconds
}

TEST_F(GlParticle, WithoutATextureNothingShows)
{
    graphicstest::FakeClock clock(1000);
    cParticle p;
    Emit(p, 0, false);
    const auto px = Frame();
    EXPECT_TRUE(Near(At(px, 640, 360), 0xFF000000));
}

// The cover of the reduced resolution pass holds every pixel the points light when drawn whole: a
// spread of sizes and velocities under gravity, looping or living once, over their lives.
TEST_F(GlParticle, TheCoverHoldsEveryPixelThePointsLight)
{
    graphicstest::FakeClock clock(1000);
    for (uint8_t loop : { 1, 0 }) {
        SCOPED_TRACE(int(loop));
        cParticle p;
        p.count = 300;
        p.loop = loop;
        p.sizeBase = 10;
        p.sizeRange = 40;
        p.velocityBase = { -60, 20, -60, 1 };
        p.velocityRange = { 120, 60, 120, 1 };
        p.value1Base = 1;
        p.value1Range = 2;
        p.value2Range = 1;
        p.colorBase = { 1, 1, 1, 1 };
        p.acceleration = { 0, -40, 0, 1 };
        p.texture = &handles[0];
        p.reducedResolution = 1;
        ASSERT_TRUE(p.Create(gm().device));
        p.UpdateBillboardMatrix();
        p.reducedResolution = 0; // drawn whole, to be held by the cover
        const Camera& camera = GetCameras()[1];
        const dx::Matrix wvp = p.world * camera.view * camera.projection;
        for (uint32_t ms : { 0u, 400u, 990u, 1000u, 1750u, 2600u }) {
            SCOPED_TRACE(ms);
            clock.Set(p.creationTime + ms);
            const auto px = Frame();
            cScreenCover cover(1280, 720);
            p.Cover(wvp, ms / 1000.0f, &cover);
            std::vector<bool> covered(px.size());
            int cells = 0;
            for (const gpu::Rect& r : cover.Rects()) {
                cells += (r.right - r.left) * (r.bottom - r.top);
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        covered[size_t(y) * 1280 + x] = true;
            }
            int lit = 0, outside = 0;
            for (size_t i = 0; i < px.size(); ++i)
                if ((px[i] & 0xFFFFFF) != 0) {
                    ++lit;
                    outside += covered[i] ? 0 : 1;
                }
            EXPECT_EQ(outside, 0) << lit << " pixels lit";
            EXPECT_LT(cells, 1280 * 720 / 3) << "the cover is the cloud's, not the screen's";
        }
    }
}

} // namespace
