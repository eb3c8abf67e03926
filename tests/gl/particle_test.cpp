#include "../graphics/fake_clock.h"
#include "gl_scene_fixture.h"
#include "graphics/particle.h"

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

} // namespace
