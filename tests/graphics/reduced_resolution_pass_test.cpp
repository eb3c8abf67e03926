/*
 * Checks how soft particles are drawn into a smaller target and laid over the scene. The first
 * part marks screen areas on a grid and compares the rectangles that come back; the second draws
 * an emitter and looks at the device and its log. The point scale of the recorded draws tells
 * which path was taken: a fraction for the small target, 1 for drawing straight onto the full one.
 */
#include "fake_clock.h"
#include "graphics/camera.h"
#include "graphics/particle.h"
#include "graphics/reduced_resolution_pass.h"
#include "graphics_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace graphicstest;

bool Same(const gpu::Rect& a, const gpu::Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ScreenCover, MarksRunsOfCellsWithinTheTarget)
{
    // Marks grow to whole cells of 32 pixels: 40 to 70 touches the cells 32-64 and 64-96, which
    // come back as one run from 32 to 96. Cells at the right and bottom are cut at 100 and 50.
    // Rows are not joined, so a fully covered target gives two rectangles.
    struct Case {
        const char* what;
        // The edges are floats and may be huge. Converting 1e30 to an integer is undefined, so
        // they have to be limited to the target first.
        float left, top, right, bottom;
        std::vector<gpu::Rect> rects;
    } cases[] = {
        { "inside one row of cells", 40, 10, 70, 20, { { 32, 0, 96, 32 } } },
        { "the target's edge cuts the last cells", 90, 40, 200, 60, { { 64, 32, 100, 50 } } },
        { "far beyond every side", -1e30f, -1e30f, 1e30f, 1e30f, { { 0, 0, 100, 32 }, { 0, 32, 100, 50 } } },
        { "off the target", 120, 10, 300, 20, {} },
        { "above it", 10, -90, 20, -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cScreenCover cover(100, 50);
        cover.Mark(c.left, c.top, c.right, c.bottom);
        const std::vector<gpu::Rect> rects = cover.Rects();
        // Asserted rather than expected, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(rects.size(), c.rects.size());
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_TRUE(Same(rects[i], c.rects[i])) << i;
    }
}

// A soft emitter on the recording device: the pass gives the device back as it found it, and
// a viewport that does not cover the target sends the points straight onto it.
class ReducedResolution : public GraphicsFixture {
protected:
    void SetUp() override
    {
        Start({ { "sys/smoke.png", SolidPng(8, 8, 0xFFFFFFFF) },
            { "effect/composite.fx", EffectFile("composite.fx") } });
        ASSERT_EQ(gm().LoadTexture(12, "sys/smoke.png", 0), 12);
        std::strcpy(smoke.name, "sys/smoke.png");
        smoke.slot = 12;
        smoke.width = smoke.height = 8;
        Camera& c = GetCameras()[1];
        // Position and eye hold the same point: the billboard matrix works from the position, and
        // the view is built here from the eye.
        c.position = { 0, 0, -300, 1 };
        c.eye = { 0, 0, -300 };
        c.view = dx::MatrixLookAtLH(c.eye, { 0, 0, 0 }, { 0, 1, 0 });
    }

    void Emit(cParticle& p)
    {
        p.count = 16;
        p.texture = &smoke;
        p.reducedResolution = 1;
        // A failed assert leaves only this helper, not the test that called it.
        ASSERT_TRUE(p.Create(gm().device));
        // Gives the emitter its world matrix, which has to be there before the points are drawn.
        p.UpdateBillboardMatrix();
    }

    // The point size scale of each draw of points, in order.
    std::vector<float> PointScales()
    {
        std::vector<float> scales;
        // Draws without this parameter are passed over, so the composite adds no entry.
        for (const auto& draw : log().draws)
            if (const float* scale = draw.FindUniform("g_pointScale"))
                scales.push_back(*scale);
        return scales;
    }

    TextureHandle smoke;
};

TEST_F(ReducedResolution, ThePassGivesTheDeviceBack)
{
    FakeClock clock(1000);
    cParticle p;
    Emit(p);
    gpu::Device* d = gm().device;
    // Known values, compared again after the pass to show that it put them back.
    d->SetRenderState(gpu::RenderState::ZEnable, 1);
    d->SetRenderState(gpu::RenderState::SrcBlend, gpu::kBlendSrcAlpha);
    d->SetRenderState(gpu::RenderState::CullMode, gpu::kCullCcw);
    gpu::Surface *target = nullptr, *depth = nullptr;
    d->GetRenderTarget(0, &target);
    d->GetDepthStencilSurface(&depth);
    clock.Advance(500);
    log().ClearLogs();
    p.DrawPoints(d);
    // The points shrink by the same factor as the target, so they keep their size on screen once
    // it is enlarged.
    EXPECT_EQ(PointScales(), std::vector<float> { 1.0f / cReducedResolutionPass::kScale });
    ASSERT_EQ(log().draws.size(), 2u) << "the points, then the composite";
    // A destination factor of one keeps the scene's colour at full weight beneath the particles.
    EXPECT_EQ(log().draws[1].Get(gpu::RenderState::DestBlend), uint32_t(gpu::kBlendOne));
    gpu::Surface *targetAfter = nullptr, *depthAfter = nullptr;
    d->GetRenderTarget(0, &targetAfter);
    d->GetDepthStencilSurface(&depthAfter);
    EXPECT_EQ(targetAfter, target);
    EXPECT_EQ(depthAfter, depth);
    gpu::Viewport v;
    d->GetViewport(&v);
    // The full-size viewport has to return too, not the one used for the smaller target.
    EXPECT_EQ(v.width, 1280u);
    EXPECT_EQ(v.height, 720u);
    uint32_t z = 0, src = 0, cull = 0;
    d->GetRenderState(gpu::RenderState::ZEnable, &z);
    d->GetRenderState(gpu::RenderState::SrcBlend, &src);
    d->GetRenderState(gpu::RenderState::CullMode, &cull);
    EXPECT_EQ(z, 1u);
    EXPECT_EQ(src, uint32_t(gpu::kBlendSrcAlpha));
    EXPECT_EQ(cull, uint32_t(gpu::kCullCcw));
    // Each of the four getter calls above handed out a reference, so all four are released, even
    // where two pointers are equal.
    for (gpu::Surface* s : { target, depth, targetAfter, depthAfter })
        gpu::SafeRelease(s);
}

TEST_F(ReducedResolution, AViewportShortOfTheTargetTakesThePointsWhole)
{
    FakeClock clock(1000);
    cParticle p;
    Emit(p);
    // Covers only the left half of the 1280 pixels, so the small target is not used and no
    // composite follows.
    const gpu::Viewport part { 0, 0, 640, 720, 0.0f, 1.0f };
    gm().device->SetViewport(&part);
    clock.Advance(500);
    log().ClearLogs();
    p.DrawPoints(gm().device);
    EXPECT_EQ(PointScales(), std::vector<float> { 1.0f });
    EXPECT_EQ(log().draws.size(), 1u);
}

} // namespace
