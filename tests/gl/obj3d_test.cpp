/*
 * Draws textured quads and samples a few pixels to check orientation, culling and blending. Open
 * loads the two textures, Place readies a quad, and Frame returns the 1280 x 720 picture, whose
 * centre is (640, 360).
 */
#include "gl_scene_fixture.h"
#include "graphics/obj3d.h"

namespace {

using namespace gltest;

// A 100 x 100 quad at the origin spans about 72 pixels each way around the screen centre
// from camera 1 at 600 units.
class GlQuad : public GlScene {
protected:
    void SetUp() override
    {
        Open({ { "sys/updown.png", TwoColourPng(8, 8, 0xFFFF0000, 0xFF0000FF) },
            { "sys/white.png", graphicstest::SolidPng(8, 8, 0xFFFFFFFF) } });
    }

    void Place(cObj3D& quad, TextureHandle& texture, float x)
    {
        ASSERT_TRUE(quad.Create(gm().device));
        quad.SetTexture(&texture);
        quad.SetSize(100, 100);
        quad.position = { x, 0, 0, 1 };
        quad.Update();
    }
};

TEST_F(GlQuad, BillboardShowsItsTextureUprightFromBothSides)
{
    for (float eyeZ : { -600.0f, 600.0f }) {
        SCOPED_TRACE(eyeZ);
        LookFrom({ 0, 0, eyeZ });
        cObj3D quad;
        Place(quad, handles[0], 0);
        const auto px = Frame();
        // Samples 40 pixels from the centre lie well inside the quad's 72, those at 90 outside it.
        EXPECT_TRUE(Near(At(px, 640, 320), 0xFFFF0000)); // texture row 0 at the top
        EXPECT_TRUE(Near(At(px, 640, 400), 0xFF0000FF));
        EXPECT_TRUE(Near(At(px, 640 + 90, 360), 0xFF000000));
        EXPECT_TRUE(Near(At(px, 640, 360 - 90), 0xFF000000));
    }
}

TEST_F(GlQuad, QuadWithoutBillboardIsCulledFromBehind)
{
    LookFrom({ 0, 0, 600 });
    cObj3D quad;
    quad.billboard = 0;
    Place(quad, handles[1], 0);
    const auto px = Frame();
    EXPECT_TRUE(Near(At(px, 640, 360), 0xFF000000));
}

TEST_F(GlQuad, PassZeroBlendsAndPassOneAdds)
{
    Background(0xFF808080);
    cObj3D blended, added;
    // At about 1.45 pixels a unit, 150 units put the centres 217 pixels either side of 640, at 423
    // and 857, with bare background between the quads.
    Place(blended, handles[1], -150);
    Place(added, handles[1], 150);
    for (cObj3D* q : { &blended, &added }) {
        q->color = 0x00FF0000u;
        q->SetAlpha(128);
    }
    added.pass = 1;
    const auto px = Frame();
    // Alpha 128 is about a half: blending gives red 64 + 128 = C0 and green 64 = 40, while adding
    // gives red 128 + 128, clipped to FF, and leaves green at 80.
    EXPECT_TRUE(Near(At(px, 423, 360), 0xFFC04040));
    EXPECT_TRUE(Near(At(px, 857, 360), 0xFFFF8080));
    EXPECT_TRUE(Near(At(px, 640, 360), 0xFF808080));
}

} // namespace
