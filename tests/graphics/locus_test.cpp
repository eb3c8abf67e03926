/*
 * Checks a trail drawn as a band of quads, each joining two successive edges. Update takes the two
 * ends of a new edge, smooths it once there are enough edges and writes a quad into a ring of 100.
 * Draw lowers the alpha of the quads it draws, so drawing changes the trail and the number of
 * calls matters. Init has to come first: it looks up the texture, which may be missing, and
 * registers the trail with the ordering table.
 */
#include "graphics/locus.h"
#include "graphics/texture_manager.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace graphicstest;

class Locus : public GraphicsFixture {
protected:
    void SetUp() override
    {
        Start({ { "sys/sword.png", SolidPng(4, 4, 0xFFFFFFFF) } });
        ASSERT_EQ(trail.Init(gm().device), gpu::kOk);
    }
    // Edge n of a straight swing: ends (n, 0, 0) and (n, 1, 0).
    void Feed(int from, int to)
    {
        // The end is left out: Feed(0, 3) gives edges 0, 1 and 2, and so two quads.
        for (int n = from; n < to; ++n)
            trail.Update({ float(n), 0, 0, 1 }, { float(n), 1, 0, 1 });
    }
    // Returns the draws of a single Draw as a copy, which outlasts the next clearing of the log.
    // Each call also fades a visible trail by one step.
    std::vector<gpu::RecordingBackend::DrawRecord> DrawOnce()
    {
        log().ClearLogs();
        trail.Draw();
        return log().draws;
    }
    cLocus trail;
};

TEST_F(Locus, TheRingFillsAndWraps)
{
    // The first update has no edge to join to and writes no quad. Update 101 fills slot 99 and
    // leaves the cursor at 100; update 102 wraps, writes slot 0 and moves the cursor to 1, with
    // the count still 100. The previous slot is the one written last.
    struct Case {
        int updates, count, cursor, previous;
    } cases[]
        = { { 1, 0, 0, -1 }, { 2, 1, 1, 0 }, { 3, 2, 2, 1 }, { 101, 100, 100, 99 }, { 102, 100, 1, 0 } };
    for (const Case& c : cases) {
        cLocus t;
        ASSERT_EQ(t.Init(gm().device), gpu::kOk);
        for (int n = 0; n < c.updates; ++n)
            t.Update({ float(n), 0, 0, 1 }, { float(n), 1, 0, 1 });
        EXPECT_EQ(t.count, c.count) << c.updates;
        EXPECT_EQ(t.cursor, c.cursor) << c.updates;
        EXPECT_EQ(t.previous, c.previous) << c.updates;
    }
}

TEST_F(Locus, EachQuadStartsAtTheLastEdgeWritten)
{
    Feed(0, 102);
    // Starts at 2 because slot 0 now holds the newest quad, so slot 1 no longer continues the one
    // before it. Corners 0 and 1 are a quad's older edge, 2 and 3 its newer one.
    for (int k = 2; k < 100; ++k) {
        EXPECT_EQ(trail.quads[k].corners[0].x, trail.quads[k - 1].corners[2].x) << k;
        EXPECT_EQ(trail.quads[k].corners[1].y, trail.quads[k - 1].corners[3].y) << k;
    }
    // Update 102 wrote slot 0 again, from slot 99's newer edge.
    EXPECT_EQ(trail.quads[0].corners[0].x, trail.quads[99].corners[2].x);
    EXPECT_EQ(trail.quads[0].corners[1].x, trail.quads[99].corners[3].x);
}

TEST_F(Locus, TheNewestEdgeIsSmoothedOnceThreeAreKept)
{
    trail.Update({ 0, 0, 0, 1 }, { 0, 1, 0, 1 });
    trail.Update({ 1, 0, 0, 1 }, { 1, 1, 0, 1 });
    // Two edges: written as given.
    EXPECT_EQ(trail.quads[0].corners[2].x, 1.0f);
    trail.Update({ 4, 2, 0, 1 }, { 4, 3, 0, 1 });
    // h0 = 0, h1 = 1, h2 = 4: the spline from h1 (tangent h0 - h1) to h2 (tangent
    // (h0 - h2) + (h0 - h1)) at s = 0.8.
    auto hermite = [](float h0, float h1, float h2) {
        float s = 0.8f, s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * h1 + (s3 - 2 * s2 + s) * (h0 - h1) + (-2 * s3 + 3 * s2) * h2
            + (s3 - s2) * ((h0 - h2) + (h0 - h1));
    };
    const LocusPoint& q = trail.quads[1];
    // For x the four terms are 0.104, -0.032, 3.584 and 0.64, so the edge lands at 4.296, a little
    // past the 4 it was given.
    EXPECT_NEAR(q.corners[2].x, hermite(0, 1, 4), 1e-5f);
    EXPECT_NEAR(q.corners[2].y, hermite(0, 0, 2), 1e-5f);
    EXPECT_NEAR(q.corners[3].y, hermite(1, 1, 3), 1e-5f);
    EXPECT_EQ(q.corners[2].w, 1.0f);
    // The smoothed edge replaces the newest one in the history.
    ASSERT_EQ(trail.history.size(), 3u);
    // The next quad starts from this entry, so keeping the raw edge here would open a gap in the
    // band.
    EXPECT_NEAR(trail.history[2].a.x, hermite(0, 1, 4), 1e-5f);
}

TEST_F(Locus, QuadsFadeByTheirDrawsUntilTheyVanish)
{
    Feed(0, 3);
    ASSERT_EQ(trail.count, 2);
    // Expected number of visible draws of a quad, with the trail's own float steps.
    int expected = 0;
    // Repeats the subtraction in float, where 0.8 / 0.05 would hide rounding: a tiny rest above
    // zero costs one more draw. The clamp lets the loop end on exactly 0.
    for (float a = 0.8f; a != 0.0f; ++expected) {
        a -= 0.05f;
        if (a < 0.0f)
            a = 0.0f;
    }
    int draws = 0;
    // The limit of 40 ends the loop if the trail does not fade out, and the count below then
    // fails.
    for (int frame = 0; frame < 40; ++frame) {
        auto d = DrawOnce();
        if (d.empty())
            break;
        // Both quads were made before the first draw, so they fade in step and vanish together.
        ASSERT_EQ(d.size(), 2u);
        for (const auto& r : d) {
            EXPECT_EQ(r.primitive, gpu::PrimitiveType::TriangleStrip);
            EXPECT_EQ(r.primitiveCount, 2u);
            // The added pass of basic.fx.
            EXPECT_EQ(r.Get(gpu::RenderState::DestBlend), gpu::kBlendOne);
            EXPECT_EQ(r.Get(gpu::RenderState::CullMode), gpu::kCullNone);
            EXPECT_EQ(r.Get(gpu::RenderState::Lighting), 0u);
        }
        const float* c = d[0].FindUniform("g_color");
        EXPECT_NEAR(c[0], 0x1F / 255.0f, 1e-6f);
        EXPECT_NEAR(c[2], 1.0f, 1e-6f);
        // The alpha is read after the draw and still matches, so a quad is faded first and then
        // drawn with the lowered value.
        EXPECT_FLOAT_EQ(c[3], trail.quads[0].alpha);
        ++draws;
    }
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(trail.quads[0].alpha, 0.0f);
    EXPECT_EQ(gm().device->state().Get(gpu::RenderState::CullMode), gpu::kCullCcw);
    EXPECT_EQ(gm().device->state().Get(gpu::RenderState::Lighting), 1u);
    // A new edge over the ring brings a fresh quad.
    Feed(3, 4);
    // The two faded quads stay in the ring at alpha 0 and are skipped, so just the new one is
    // drawn.
    EXPECT_EQ(DrawOnce().size(), 1u);
}

TEST_F(Locus, HiddenTrailsNeitherDrawNorFade)
{
    Feed(0, 2);
    trail.flags &= ~kDrawnFlag;
    EXPECT_TRUE(DrawOnce().empty());
    // 0.8 is the alpha of a fresh quad.
    EXPECT_EQ(trail.quads[0].alpha, 0.8f);
}

TEST_F(Locus, InitOnceWithADeviceAndDrawOnlyWhenRegistered)
{
    // SetUp has already initialised this trail, and a second Init is refused.
    EXPECT_EQ(trail.Init(gm().device), gpu::kFail);
    cLocus fresh;
    EXPECT_EQ(fresh.Init(nullptr), gpu::kFail);
    EXPECT_EQ(fresh.Draw(gm().device), gpu::kFail);
    EXPECT_FALSE(GetOrderingTable().IsRegistered(&fresh));
    EXPECT_EQ(trail.texture, GetTextureManager().Find("sys/sword.png"));
    EXPECT_EQ(trail.drawListKind, 2);
    EXPECT_EQ(trail.colour, 0xFF1F96FFu);
    {
        cLocus scoped;
        ASSERT_EQ(scoped.Init(gm().device), gpu::kOk);
        EXPECT_TRUE(GetOrderingTable().IsRegistered(&scoped));
    }
    GetOrderingTable().BuildLists();
    // The scoped trail left the table when it was destroyed. Otherwise the list would still hold a
    // pointer to it beside the fixture's trail.
    EXPECT_EQ(GetOrderingTable().List(2).size(), 1u);
}

// Without "sys/sword.png" the band still draws, sampling one white texel: its colour alone.
class LocusWithoutTexture : public GraphicsFixture {
protected:
    void SetUp() override { Start({}); }
};

TEST_F(LocusWithoutTexture, TheBandDrawsUntextured)
{
    cLocus trail;
    ASSERT_EQ(trail.Init(gm().device), gpu::kOk);
    EXPECT_EQ(trail.texture, nullptr);
    for (int n = 0; n < 3; ++n)
        trail.Update({ float(n), 0, 0, 1 }, { float(n), 1, 0, 1 });
    log().ClearLogs();
    trail.Draw();
    ASSERT_EQ(log().draws.size(), 2u);
    for (const auto& d : log().draws) {
        ASSERT_NE(d.texture0, nullptr);
        // Comparing the whole vector also shows that the texture is a single texel.
        EXPECT_EQ(d.texture0->pixels(), std::vector<uint32_t> { 0xFFFFFFFFu });
    }
}

} // namespace
