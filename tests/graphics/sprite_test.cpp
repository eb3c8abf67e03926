/*
 * Checks how sprites are stored in slots and drawn by RenderFrame. A frame draws the used slots by
 * ascending priority, breaks off at 4000 to draw the 3D objects of the ordering table, and then
 * draws the rest as an overlay. Sprites with a texture go through the effect, those without are
 * drawn straight from memory. The tests read the result from the device's log, where the x of the
 * first vertex tells the sprites apart, and clear that log when earlier draws would get in the
 * way.
 */
#include "graphics/sprite_ops.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using gpu::RenderState;
using gpu::TextureStageState;
using graphicstest::GraphicsFixture;

// A 3D object whose draw leaves a marker in the draw log (a vertex at x = -999).
class Marker3D : public cOt, public cBase {
public:
    // Registering in the constructor is enough to have RenderFrame draw the marker in its 3D pass.
    explicit Marker3D(gpu::Device* d)
        : device(d)
    {
        GetOrderingTable().Register(this, registration, flags);
    }
    ~Marker3D() override { GetOrderingTable().Remove(this); }
    void Draw() override
    {
        // Three vertices of three floats, 12 bytes apart; only the first x is looked at.
        float v[9] = { -999, 0, 0, 0, 0, 0, 0, 0, 0 };
        device->SetFVF(gpu::kFvfXyz);
        device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, v, 12);
    }
    gpu::Device* device;
    cOt* registration = nullptr;
};

class Sprites : public GraphicsFixture {
protected:
    void SetUp() override { Start({ { "sys/white.png", graphicstest::SolidPng(4, 4, 0xFFFFFFFF) } }); }

    // An untextured sprite whose first vertex lies at x = id (so its draws can be told apart).
    int Sprite(int slot, int priority, float id)
    {
        // The quad's first vertex is its right-top corner, so passing the id as the width puts it
        // at x = id.
        int s = CreateSpriteQuad(slot, 0, 0, id, 10, -1);
        gm().spriteSlots[s].priority = priority;
        return s;
    }

    // The x of each draw's first vertex, in draw order.
    std::vector<float> DrawnIds()
    {
        std::vector<float> ids;
        for (const auto& d : log().draws)
            ids.push_back(d.firstPosition.x);
        return ids;
    }
};

TEST_F(Sprites, StateBlockPerBlendMode)
{
    using E = gpu::StateBlock::Entry;
    using K = gpu::StateBlock::Kind;
    auto rs = [](RenderState s, uint32_t v) { return E { K::Render, 0, static_cast<int>(s), v }; };
    auto ts = [](TextureStageState s, uint32_t v) { return E { K::Stage, 0, static_cast<int>(s), v }; };
    // The entries are listed in the order in which they are recorded, so the same states in
    // another order fail as well.
    struct Case {
        int mode;
        std::vector<E> entries;
    } cases[] = {
        { 1,
            { ts(TextureStageState::ColorOp, gpu::kTopSelectArg1), rs(RenderState::ZEnable, 0),
                rs(RenderState::Lighting, 0), rs(RenderState::AlphaBlendEnable, 0) } },
        { 2,
            { ts(TextureStageState::AlphaOp, gpu::kTopModulate),
                ts(TextureStageState::ColorOp, gpu::kTopModulate), rs(RenderState::AlphaBlendEnable, 1),
                rs(RenderState::SrcBlend, gpu::kBlendSrcAlpha),
                rs(RenderState::DestBlend, gpu::kBlendInvSrcAlpha) } },
        { 3,
            { ts(TextureStageState::AlphaOp, gpu::kTopAdd), rs(RenderState::AlphaBlendEnable, 1),
                rs(RenderState::SrcBlend, gpu::kBlendOne), rs(RenderState::DestBlend, gpu::kBlendOne) } },
        { 4,
            { ts(TextureStageState::AlphaOp, gpu::kTopSubtract), rs(RenderState::AlphaBlendEnable, 1),
                rs(RenderState::SrcBlend, gpu::kBlendZero),
                rs(RenderState::DestBlend, gpu::kBlendInvSrcColor) } },
        { 5, { ts(TextureStageState::AlphaOp, gpu::kTopSelectArg1), rs(RenderState::AlphaBlendEnable, 0) } },
        { 9, {} },
    };
    ASSERT_EQ(CreateSpriteQuad(0, 0, 0, 4, 4, -1), 0);
    for (const auto& c : cases) {
        // All cases use slot 0, so every build has to replace the block of the case before.
        SCOPED_TRACE(c.mode);
        gm().spriteSlots[0].blendMode = c.mode;
        gm().BuildSpriteStateBlock(0);
        ASSERT_NE(gm().spriteSlots[0].stateBlock, nullptr);
        const auto& got = gm().spriteSlots[0].stateBlock->entries();
        ASSERT_EQ(got.size(), c.entries.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.entries[i].kind) << i;
            EXPECT_EQ(got[i].state, c.entries[i].state) << i;
            EXPECT_EQ(got[i].value, c.entries[i].value) << i;
        }
    }
    // Mode 0 leaves no block at all and drops the old one, whereas the unknown mode 9 gave a block
    // without entries.
    gm().spriteSlots[0].blendMode = 0;
    gm().BuildSpriteStateBlock(0);
    EXPECT_EQ(gm().spriteSlots[0].stateBlock, nullptr);
}

TEST_F(Sprites, PriorityOrderSplitsAroundThe3DPass)
{
    // Ascending priority gives 6 (-5), 3 (10), then 2 and 5 (both 3999, in slot order). The marker
    // follows, and 1 and 4 come after it, since 4000 is the first priority of the overlay.
    Sprite(0, 4000, 1);
    Sprite(1, 3999, 2);
    Sprite(2, 10, 3);
    Sprite(3, 4000, 4);
    Sprite(4, 3999, 5);
    Sprite(9, -5, 6);
    Marker3D marker(gm().device);
    gm().RenderFrame();
    EXPECT_EQ(DrawnIds(), (std::vector<float> { 6, 3, 2, 5, -999, 1, 4 }));
}

// Enough sprites that a sort which does not keep equal priorities in slot order shows it.
TEST_F(Sprites, ManySpritesOfEqualPriorityDrawInSlotOrder)
{
    constexpr int kCount = 200;
    // Slots 0 to 3 get the priorities 3, 0, 1, 2 and the pattern repeats, so equal priorities are
    // never neighbours and each of the four has 50 sprites.
    auto priorityOf = [](int slot) { return 3 - (slot * 7) % 4; };
    std::vector<float> expected;
    for (int priority = 0; priority < 4; ++priority)
        for (int slot = 0; slot < kCount; ++slot)
            if (priorityOf(slot) == priority)
                expected.push_back(float(slot + 1));
    // The id is the slot plus one, because an id of 0 would make a quad without width.
    for (int slot = 0; slot < kCount; ++slot)
        Sprite(slot, priorityOf(slot), float(slot + 1));
    gm().RenderFrame();
    EXPECT_EQ(DrawnIds(), expected);
}

TEST_F(Sprites, HiddenAndTransparentSpritesStayInTheOrderUndrawn)
{
    Sprite(0, 5, 1);
    Sprite(1, 6, 2);
    Sprite(2, 7, 3);
    // The value 2 hides the sprite although it is not zero, so shown must not be tested as a plain
    // flag.
    gm().spriteSlots[0].shown = 2;
    gm().spriteSlots[1].alpha = 0;
    gm().RenderFrame();
    EXPECT_EQ(DrawnIds(), (std::vector<float> { 3 }));
    // Counts the sprites that were put in order, including the two that drew nothing.
    EXPECT_EQ(gm().spriteDrawCount, 3);
}

TEST_F(Sprites, Camera0IsSetAgainOnlyWhenOverlaySpritesExist)
{
    // The 77 marks camera 1's view, so the view left on the device tells which camera was set
    // last.
    GetCameras()[1].view = dx::MatrixTranslation(0, 0, 77);
    Sprite(0, 100, 1);
    gm().RenderFrame();
    dx::Matrix view;
    gm().device->GetTransform(gpu::TransformType::View, &view);
    EXPECT_EQ(view.m[3][2], 77.0f);
    // Priority 5000 belongs to the overlay, which needs camera 0 again after the 3D pass; its view
    // has no shift in z.
    Sprite(1, 5000, 2);
    gm().RenderFrame();
    gm().device->GetTransform(gpu::TransformType::View, &view);
    EXPECT_EQ(view.m[3][2], 0.0f);
}

TEST_F(Sprites, AlphaTestAndStencilAreSetPerDraw)
{
    Sprite(0, 1, 1);
    gm().spriteSlots[0].blendMode = kBlendAlphaTest;
    gm().spriteSlots[0].alphaRef = 127;
    // The mode was written straight into the slot, so the state block made at creation no longer
    // matches and has to be built again.
    gm().BuildSpriteStateBlock(0);
    Sprite(1, 2, 2);
    gm().spriteSlots[1].stencilFlag = 1;
    gm().spriteSlots[1].stencilRef = 3;
    gm().RenderFrame();
    ASSERT_EQ(log().draws.size(), 2u);
    const auto& a = log().draws[0];
    EXPECT_EQ(a.Get(RenderState::AlphaTestEnable), 1u);
    // With the reference at 127, only pixels with an alpha of 128 or more pass.
    EXPECT_EQ(a.Get(RenderState::AlphaFunc), gpu::kCmpGreater);
    EXPECT_EQ(a.Get(RenderState::AlphaRef), 127u);
    EXPECT_EQ(a.Get(RenderState::StencilEnable), 0u);
    const auto& b = log().draws[1];
    // The second sprite must not inherit the alpha test of the one before it.
    EXPECT_EQ(b.Get(RenderState::AlphaTestEnable), 0u);
    EXPECT_EQ(b.Get(RenderState::StencilEnable), 1u);
    // Pixels where the stencil already holds 3 are left out. The sprite only reads the stencil: a
    // pass keeps the stored value.
    EXPECT_EQ(b.Get(RenderState::StencilFunc), gpu::kCmpNotEqual);
    EXPECT_EQ(b.Get(RenderState::StencilRef), 3u);
    EXPECT_EQ(b.Get(RenderState::StencilMask), 255u);
    EXPECT_EQ(b.Get(RenderState::StencilPass), gpu::kStencilKeep);
    // The stencil test is off again after the frame, though the last sprite used it.
    EXPECT_EQ(gm().device->state().Get(RenderState::StencilEnable), 0u);
}

TEST_F(Sprites, WorldMatrixScalesAndTurnsAboutTheCentre)
{
    // The centre of the 20 x 10 quad at (100, 50) is (110, 55). Scaled by 2 and 3 it reaches 20
    // and 15 to each side, so it spans 90 to 130 and 40 to 70. Half a turn swaps the two opposite
    // corners and leaves the centre in place.
    struct Case {
        const char* what;
        float px, py, sx, sy, angle;
        // Where the quad's corner (0, 0) and (w, h) land, in virtual-screen pixels.
        float x0, y0, x1, y1;
    } cases[] = {
        { "plain", 100, 50, 1, 1, 0, 100, 50, 120, 60 },
        { "scaled", 100, 50, 2, 3, 0, 90, 40, 130, 70 },
        { "half turn", 100, 50, 1, 1, 3.14159265f, 120, 60, 100, 50 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(CreateSpriteQuad(0, 0, 0, 20, 10, -1), 0);
        SetSpritePosition(0, c.px, c.py);
        SetSpriteScale(0, c.sx, c.sy);
        gm().spriteSlots[0].angle = c.angle;
        log().ClearLogs();
        gm().RenderFrame();
        ASSERT_EQ(log().draws.size(), 1u);
        // The world matrix counts from the middle of the 1280 x 720 screen, so half the size is
        // added to get back to pixels.
        dx::Matrix toScreen = log().draws[0].transforms[0] * dx::MatrixTranslation(640, 360, 0);
        dx::Vec3 a = dx::Vec3TransformCoord({ 0, 0, 0 }, toScreen);
        dx::Vec3 b = dx::Vec3TransformCoord({ 20, 10, 0 }, toScreen);
        EXPECT_NEAR(a.x, c.x0, 1e-3);
        EXPECT_NEAR(a.y, c.y0, 1e-3);
        EXPECT_NEAR(b.x, c.x1, 1e-3);
        EXPECT_NEAR(b.y, c.y1, 1e-3);
        // The slot has to be freed for the next case, as creating in a used slot fails.
        gm().ReleaseSpriteQuad(0);
    }
}

TEST_F(Sprites, TextureChoosesTheEffectPathWithTheFirstVertexColour)
{
    static const char name[] = "sys/white.png";
    ASSERT_EQ(gm().LoadTexture(5, name, 0), 5);
    // The first colour is alpha 0x80, red 0xFF, green 0x40 and blue 0. The other corners are
    // white, so a colour taken from one of them would show.
    const SpriteInputVertex v[4] = { { 10, 0, 0, 0x80FF4000 }, { 10, 10, 0, 0xFFFFFFFF },
        { 0, 0, 0, 0xFFFFFFFF }, { 0, 10, 0, 0xFFFFFFFF } };
    ASSERT_EQ(gm().CreateSprite(0, 1, -1, 1, kBlendAlpha, 4, v), 0);
    gm().RenderFrame();
    ASSERT_EQ(log().draws.size(), 1u);
    EXPECT_TRUE(log().draws[0].fromMemory);
    EXPECT_EQ(log().draws[0].program, nullptr);

    // The same sprite now gets a texture, which alone moves it to the effect path.
    gm().spriteSlots[0].texture = 5;
    log().ClearLogs();
    gm().RenderFrame();
    ASSERT_EQ(log().draws.size(), 1u);
    const auto& d = log().draws[0];
    EXPECT_FALSE(d.fromMemory);
    ASSERT_NE(d.program, nullptr);
    EXPECT_EQ(d.texture0, gm().textureSlots[5].texture);
    const auto* color = d.FindUniform("g_color");
    ASSERT_NE(color, nullptr);
    // The colour arrives as red, green, blue, alpha, each divided by 255: red 1, green about 0.25,
    // alpha about 0.5.
    EXPECT_FLOAT_EQ(color[0], 1.0f);
    EXPECT_FLOAT_EQ(color[1], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(color[3], 0x80 / 255.0f);
    EXPECT_EQ(d.Get(RenderState::SrcBlend), gpu::kBlendSrcAlpha);
    // No program may stay set after the frame, or a later draw without an effect would still run
    // through it.
    EXPECT_EQ(gm().device->GetProgram(), nullptr);
}

TEST_F(Sprites, VertexBuffersAreRemadeAfterUvOrSizeChanges)
{
    static const char name[] = "sys/white.png";
    gm().LoadTexture(5, name, 0);
    ASSERT_EQ(CreateSpriteQuad(0, 0, 0, 20, 10, 5), 0);
    gm().RenderFrame();
    // The buffers are made while the frame is drawn. The setters below only drop the outdated one,
    // so it is null until the next frame.
    ASSERT_NE(gm().spriteSlots[0].uvBuffer, nullptr);
    SetSpriteUv(0, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(gm().spriteSlots[0].uvBuffer, nullptr);
    gm().RenderFrame();
    ASSERT_NE(gm().spriteSlots[0].uvBuffer, nullptr);
    // This pointer is good only as long as the slot keeps the buffer.
    const float* uv = reinterpret_cast<const float*>(gm().spriteSlots[0].uvBuffer->bytes().data());
    EXPECT_EQ(uv[0], 0.75f); // right-top
    EXPECT_EQ(uv[1], 0.5f);
    // Two floats per vertex, so index 4 is the u of the third vertex.
    EXPECT_EQ(uv[4], 0.25f); // left-top
    SetSpriteSize(0, 40, 30);
    EXPECT_EQ(gm().spriteSlots[0].positionBuffer, nullptr);
    EXPECT_EQ(gm().spriteSlots[0].width, 40.0f);
    gm().RenderFrame();
    const float* pos = reinterpret_cast<const float*>(gm().spriteSlots[0].positionBuffer->bytes().data());
    // Three floats per vertex: index 0 is the x of the right-top corner, and index 4 the y of the
    // second vertex, the right-bottom one.
    EXPECT_EQ(pos[0], 40.0f);
    EXPECT_EQ(pos[4], 30.0f);
    // Unused slots are left alone.
    SetSpriteUv(1, 0, 0, 1, 1);
    // The slot numbers -1 and kSpriteSlotCount lie just outside the array and have to be ignored
    // like an unused slot.
    SetSpriteSize(-1, 1, 1);
    SetSpritePosition(kSpriteSlotCount, 1, 1);
}

TEST_F(Sprites, CreateAndReleaseKeepTheSlotRules)
{
    const SpriteInputVertex two[2] = {};
    EXPECT_EQ(gm().CreateSprite(0, 0, -1, 1, 1, 2, two), -1);
    EXPECT_EQ(gm().CreateSprite(-1, 0, -1, 1, 1, 2, two), -1);
    ASSERT_EQ(CreateSpriteQuad(3, 0, 0, 5, 6, -1), 3);
    // A used slot is refused and keeps its sprite, whose size is checked next.
    EXPECT_EQ(CreateSpriteQuad(3, 0, 0, 5, 6, -1), -1);
    EXPECT_EQ(gm().spriteSlots[3].width, 5.0f);
    EXPECT_EQ(gm().spriteSlots[3].height, 6.0f);
    // Slot 0 is still free, so the two refused calls above took nothing.
    EXPECT_EQ(FindFreeSpriteSlot(), 0);
    SetSpritePosition(3, 7, 8);
    gm().ReleaseSprite(3);
    const SpriteSlot& s = gm().spriteSlots[3];
    // Release puts the fields back to their idle values, where -1 stands for no priority and no
    // texture.
    EXPECT_EQ(s.used, 0);
    EXPECT_EQ(s.priority, -1);
    EXPECT_EQ(s.texture, -1);
    EXPECT_EQ(s.alpha, 255);
    EXPECT_EQ(s.geometry, nullptr);
    EXPECT_EQ(s.stateBlock, nullptr);
    EXPECT_EQ(s.positionMatrix.m[3][0], 7.0f); // matrices are kept
}

TEST_F(Sprites, DrawingTheCaptureTextureDoesNotBlockAReset)
{
    static const char cap[] = "__scrCap";
    ASSERT_EQ(gm().CreateCaptureTarget(0, cap), 0);
    // The last argument makes the sprite draw from texture slot 0, the capture target.
    ASSERT_EQ(CreateSpriteQuad(1, 0, 0, 80, 60, 0), 1);
    gm().RenderFrame();
    ASSERT_EQ(log().draws.size(), 1u);
    EXPECT_EQ(log().draws[0].texture0, gm().textureSlots[0].texture);
    // In Direct3D 9 a reset fails while render target textures are still held. The frame just
    // drawn has bound this one, so that reference has to be dropped before the reset.
    ASSERT_EQ(gm().ChangeResolution(800, 450, 1), 1);
    EXPECT_EQ(gm().device->TestCooperativeLevel(), gpu::kOk);
    EXPECT_EQ(gm().device->presentParams().backBufferWidth, 800u);
}

TEST_F(Sprites, CaptureUsesAndReleasesTheSavedTargets)
{
    static const char cap[] = "__scrCap";
    ASSERT_EQ(gm().CreateCaptureTarget(0, cap), 0);
    // The saved surfaces are used up by the next frame, so they have to be saved again before each
    // one that is to be captured.
    gm().SaveRenderTargets();
    ASSERT_NE(gm().savedRenderTarget, nullptr);
    log().ClearLogs();
    EXPECT_EQ(gm().RenderFrame(), 1);
    ASSERT_EQ(log().clears.size(), 1u);
    EXPECT_EQ(log().clears[0].flags, uint32_t(gpu::kClearTarget | gpu::kClearZBuffer | gpu::kClearStencil));
    EXPECT_EQ(log().clears[0].color, 0xFF000000u);
    EXPECT_EQ(log().clears[0].z, 1.0f);
    // The single stretch is the copy for the capture.
    EXPECT_EQ(log().stretches, 1);
    EXPECT_EQ(log().presents, 1);
    EXPECT_EQ(gm().savedRenderTarget, nullptr);
    EXPECT_EQ(gm().savedDepthStencil, nullptr);
    // A failed clear ends the frame without presenting and still lets the surfaces go.
    gm().SaveRenderTargets();
    // Without a depth surface, a clear that also asks for depth and stencil fails.
    gm().device->SetDepthStencilSurface(nullptr);
    log().ClearLogs();
    EXPECT_EQ(gm().RenderFrame(), 0);
    EXPECT_EQ(log().presents, 0);
    // The references are dropped on this early way out as well; held any longer, they would stand
    // in the way of a reset.
    EXPECT_EQ(gm().savedRenderTarget, nullptr);
}

// Starts the fixture without the effect files. The messages about the missing effects are
// expected, so they are caught and thrown away.
class SpritesWithoutEffects : public Sprites {
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        Start({ { "sys/white.png", graphicstest::SolidPng(4, 4, 0xFFFFFFFF) } }, false);
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(SpritesWithoutEffects, TexturedSpritesDrawNothingButUntexturedOnesStill)
{
    static const char name[] = "sys/white.png";
    ASSERT_EQ(gm().LoadTexture(5, name, 0), 5);
    ASSERT_EQ(CreateSpriteQuad(0, 0, 0, 20, 10, 5), 0);
    // Has no texture and so needs no effect; it shows that the frame carries on past the sprite
    // that could not be drawn.
    Sprite(1, 1, 7);
    EXPECT_EQ(gm().RenderFrame(), 1);
    EXPECT_EQ(DrawnIds(), (std::vector<float> { 7 }));
    // The record exists although its effect did not load, so the drawing code has to look at the
    // inner pointer.
    ASSERT_NE(gm().spriteEffect, nullptr);
    EXPECT_EQ(gm().spriteEffect->effect, nullptr);
}

} // namespace
