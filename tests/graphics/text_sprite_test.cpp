/*
 * Exercises text drawing through sprite slots and through the font itself, reading the results
 * from the recording backend's log, the device state and the glyph cache. A text sprite names its
 * font by slot index, so SetUp fills the font slot before a test makes sprites. RenderFrame turns
 * shown sprites into draws, which TextDraws picks out of the log and OnScreen maps to pixels.
 * Tests that draw with the font directly open a scene around it. The last test works without the
 * fixture and brings up its own device.
 */
#include "graphics/sprite_ops.h"
#include "graphics_fixture.h"
#include "platform/text/glyph_rasterizer.h"
#include "text_sprite_helpers.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using gpu::RenderState;
using gpu::TextureStageState;
using graphicstest::GraphicsFixture;
using graphicstest::kGothicFace;
using Draw = gpu::RecordingBackend::DrawRecord;

// TextDraws recognises text by this vertex format, so it has to match the one the font draws with.
constexpr uint32_t kTextFvf = gpu::kFvfXyz | gpu::kFvfDiffuse | gpu::kFvfTex1;
constexpr int kFontSlot = 1;
constexpr int kHeight = 19; // half-width cells of 9 pixels
const char* const kLine = "日本語 ABC"; // six characters with ink and one space

class TextSprites : public GraphicsFixture {
protected:
    void SetUp() override
    {
        // The base goes first because CreateFont refuses a null device.
        GraphicsFixture::SetUp();
        graphicstest::MakeFontSlot(kFontSlot, kGothicFace, kHeight);
    }

    // Looked up on each call, since a reset puts a new font into the slot.
    dx::Font* font() { return gm().fontSlots[kFontSlot].font; }

    std::vector<Draw> TextDraws()
    {
        // The three conditions together leave out a frame's other draws. The log grows until
        // ClearLogs, so the result covers the frames since then and not just the last.
        std::vector<Draw> out;
        for (const Draw& d : log().draws)
            if (d.fvf == kTextFvf && d.primitive == gpu::PrimitiveType::TriangleList && d.fromMemory)
                out.push_back(d);
        return out;
    }

    // Where a point of the draw lands on a viewport of that size, in pixels.
    static dx::Vec3 OnScreen(const Draw& d, dx::Vec3 p, float width, float height)
    {
        // Only the projection recorded with the draw is applied, so this holds as long as the
        // vertices need no world or view transform.
        const dx::Matrix& m = d.transforms[static_cast<int>(gpu::TransformType::Projection)];
        const dx::Vec3 clip = dx::Vec3TransformCoord(p, m);
        // Clip y points up and pixel y down: clip (-1, 1) gives pixel (0, 0), and clip (0, 0) on
        // 1280 x 720 gives (640, 360).
        return { (clip.x + 1) * width / 2, (1 - clip.y) * height / 2, clip.z };
    }
};

TEST_F(TextSprites, DrawItsTextWithTheFontOfItsSlotInTheFramesPasses)
{
    graphicstest::MakeTextSprite(3, kFontSlot, 4000, kLine, { 100, 200, 700, 260 }, 0xFFFF8000);
    ASSERT_EQ(gm().RenderFrame(), 1);

    const std::vector<Draw> draws = TextDraws();
    ASSERT_EQ(draws.size(), 1u); // one page, one draw
    const Draw& d = draws[0];
    // Six glyphs with ink, two triangles each: 6 x 6 = 36. The space moves the pen but adds no
    // vertices.
    EXPECT_EQ(d.vertexCount, 6u * 6u);
    EXPECT_EQ(d.texture0, font()->glyphs().Page(0));
    EXPECT_EQ(d.program, nullptr);
    EXPECT_EQ(d.Get(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(d.Get(RenderState::SrcBlend), gpu::kBlendSrcAlpha);
    EXPECT_EQ(d.Get(RenderState::DestBlend), gpu::kBlendInvSrcAlpha);
    EXPECT_EQ(d.Get(RenderState::ZEnable), 0u);
    EXPECT_EQ(d.Get(RenderState::Lighting), 0u);
    EXPECT_EQ(d.Get(TextureStageState::ColorOp), gpu::kTopModulate);
    EXPECT_EQ(d.Get(TextureStageState::AlphaOp), gpu::kTopModulate);
    // The first cell's top-left pixel is the rectangle's top-left pixel.
    const dx::Vec3 corner = OnScreen(d, d.firstPosition, 1280, 720);
    // The rectangle starts at (100, 200). The vertices sit half a pixel up and left so that texels
    // meet pixel centres, as Direct3D 9 needs.
    EXPECT_NEAR(corner.x, 99.5f, 1e-3f);
    EXPECT_NEAR(corner.y, 199.5f, 1e-3f);
    // The glyphs are on the page, and the frame's camera 0 is back on the device.
    const std::vector<uint32_t>& page = font()->glyphs().Page(0)->pixels();
    EXPECT_GT(std::count_if(page.begin(), page.end(), [](uint32_t p) { return (p >> 24) != 0; }), 100);
    EXPECT_EQ(std::memcmp(&gm().device->state().Get(gpu::TransformType::Projection),
                  &GetCameras()[0].projection, sizeof(dx::Matrix)),
        0);
}

TEST_F(TextSprites, GlyphsAreRasterisedOnceAcrossFrames)
{
    graphicstest::MakeTextSprite(3, kFontSlot, 10, kLine, { 0, 0, 1280, 720 }, 0xFFFFFFFF);
    ASSERT_EQ(gm().RenderFrame(), 1);
    const size_t glyphs = font()->glyphs().size();
    const int uploads = log().uploads;
    // Six characters with ink plus the space, which takes a cache entry although it adds no
    // vertices.
    EXPECT_EQ(glyphs, 7u);
    // Three more frames have to be served from the cache. The log is not cleared, so the draws add
    // up to 1 + 3 = 4.
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(gm().RenderFrame(), 1);
    EXPECT_EQ(font()->glyphs().size(), glyphs);
    EXPECT_EQ(log().uploads, uploads);
    EXPECT_EQ(TextDraws().size(), 4u);
}

TEST_F(TextSprites, GlyphsClippedAwayAreNotRasterised)
{
    graphicstest::MakeFontSlot(2, kGothicFace, 25);
    dx::Font* other = gm().fontSlots[2].font;
    const gpu::Rect rect { 0, 0, 24, 10 }; // cells advance 12: only A and B reach into it
    ASSERT_FALSE(gpu::Failed(gm().device->BeginScene()));
    // C would start at x = 24, the right edge, and the second line at y = 25, below the bottom.
    // The returned height still counts both lines, 2 x 25 = 50.
    EXPECT_EQ(other->DrawText("ABC\nDE", -1, &rect, 0, 0xFFFFFFFF), 50);
    gm().device->EndScene();
    EXPECT_EQ(other->glyphs().size(), 2u);
}

TEST_F(TextSprites, WithoutAFontOrShownStateNothingIsDrawn)
{
    graphicstest::MakeTextSprite(3, 5, 10, kLine, { 0, 0, 1280, 720 }, 0xFFFFFFFF); // slot 5 has no font
    graphicstest::MakeTextSprite(4, kFontSlot, 10, kLine, { 0, 0, 1280, 720 }, 0xFFFFFFFF);
    // The slot is in use and its font exists, so the value 2 alone keeps this sprite out of the
    // frame.
    gm().spriteSlots[4].shown = 2;
    graphicstest::MakeTextSprite(6, kFontSlot, 10, kLine, { 0, 0, 1280, 720 }, 0xFFFFFFFF);
    gm().spriteSlots[6].texture = kFontSlotCount; // outside the font slots
    EXPECT_EQ(gm().DrawSpriteText(3), 0);
    EXPECT_EQ(gm().DrawSpriteText(6), 0);
    // Sprites that cannot be drawn are skipped and do not make the frame fail.
    ASSERT_EQ(gm().RenderFrame(), 1);
    EXPECT_TRUE(TextDraws().empty());
}

TEST_F(TextSprites, LayoutOfLinesTabsCellsAndClipping)
{
    struct Case {
        const char* what;
        const char* text;
        int count;
        gpu::Rect rect;
        uint32_t format;
        // Counts dropped lines too: two lines give 38 even when the second is below the bottom.
        int height; // returned
        // A glyph cut by an edge keeps its six. Between x = 10 and 20, A starts at 10, B at 19 and
        // C at 28, so two glyphs remain and give 12.
        uint32_t vertices; // 0: nothing drawn
        float firstX, firstY; // top-left of the first drawn cell
    } cases[] = {
        { "one glyph", "A", -1, { 10, 20, 500, 500 }, 0, 19, 6, 10, 20 },
        { "a space advances half a cell", " A", -1, { 10, 20, 500, 500 }, 0, 19, 6, 19, 20 },
        { "the full-width space a whole one", "　A", -1, { 10, 20, 500, 500 }, 0, 19, 6, 28, 20 },
        { "a tab to the stop of 8 cells", "\tA", -1, { 10, 20, 500, 500 }, dx::kTextExpandTabs, 19, 6, 82,
            20 },
        { "a tab just before a stop", "       \tA", -1, { 0, 0, 500, 500 }, dx::kTextExpandTabs, 19, 6, 72,
            0 },
        { "a tab on a stop to the next", "        \tA", -1, { 0, 0, 500, 500 }, dx::kTextExpandTabs, 19, 6,
            144, 0 },
        { "LF breaks", "\nA", -1, { 10, 20, 500, 500 }, 0, 38, 6, 10, 39 },
        { "CR LF is one break", "\r\nA", -1, { 10, 20, 500, 500 }, 0, 38, 6, 10, 39 },
        { "a lone CR breaks", "\r\rA", -1, { 10, 20, 500, 500 }, 0, 57, 6, 10, 58 },
        { "count stops the text", "AB", 1, { 10, 20, 500, 500 }, 0, 19, 6, 10, 20 },
        { "a lead byte without its trail ends it", "A\x88", -1, { 10, 20, 500, 500 }, 0, 19, 6, 10, 20 },
        { "a cell cut by the bottom edge", "A", -1, { 10, 20, 500, 25 }, 0, 19, 6, 10, 20 },
        { "glyphs past the right edge are dropped", "ABC", -1, { 10, 20, 20, 500 }, 0, 19, 12, 10, 20 },
        { "lines below the bottom are dropped", "A\nB", -1, { 10, 20, 500, 30 }, 0, 38, 6, 10, 20 },
        { "an empty rectangle draws nothing", "A", -1, { 10, 20, 10, 20 }, 0, 19, 0, 0, 0 },
        { "no text", "", -1, { 10, 20, 500, 500 }, 0, 0, 0, 0, 0 },
    };
    ASSERT_FALSE(gpu::Failed(gm().device->BeginScene()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the one draw checked below belongs to this text.
        log().ClearLogs();
        EXPECT_EQ(font()->DrawText(c.text, c.count, &c.rect, c.format, 0xFFFFFFFF), c.height);
        const std::vector<Draw> draws = TextDraws();
        if (c.vertices == 0) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].vertexCount, c.vertices);
        const dx::Vec3 corner = OnScreen(draws[0], draws[0].firstPosition, 1280, 720);
        EXPECT_NEAR(corner.x, c.firstX - 0.5f, 1e-3f);
        EXPECT_NEAR(corner.y, c.firstY - 0.5f, 1e-3f);
    }
    gm().device->EndScene();
    EXPECT_EQ(font()->DrawText(nullptr, -1, &cases[0].rect, 0, 0), 0);
    EXPECT_EQ(font()->DrawText("A", -1, nullptr, 0, 0), 0);
}

TEST_F(TextSprites, DrawingLeavesTheDeviceStatesAsItFoundThem)
{
    gpu::Device* d = gm().device;
    // An unusual projection and an enabled depth test, which text drawing turns off, make a state
    // that is not put back show up below.
    const dx::Matrix projection = dx::MatrixScaling(3, 4, 5);
    d->SetTransform(gpu::TransformType::Projection, &projection);
    d->SetRenderState(RenderState::ZEnable, 1);
    d->SetRenderState(RenderState::StencilEnable, 1);
    d->SetRenderState(RenderState::AlphaTestEnable, 0);
    d->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::kAddressWrap);
    d->SetTexture(0, gm().textureSlots[0].texture);
    d->SetVertexDeclaration(gm().vertexDeclaration);
    // This must be a copy: after is a reference to the live state, and a second reference would
    // compare that state with itself.
    const gpu::DeviceState before = d->state();
    const gpu::Rect rect { 0, 0, 400, 400 };
    ASSERT_FALSE(gpu::Failed(d->BeginScene()));
    EXPECT_EQ(font()->DrawText(kLine, -1, &rect, dx::kTextExpandTabs, 0xFF00FF00), 19);
    d->EndScene();
    ASSERT_EQ(TextDraws().size(), 1u);
    const gpu::DeviceState& after = d->state();
    EXPECT_EQ(after.render, before.render);
    EXPECT_EQ(after.stage, before.stage);
    EXPECT_EQ(after.sampler, before.sampler);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(std::memcmp(after.transforms.data(), before.transforms.data(), sizeof(before.transforms)), 0);
    EXPECT_EQ(after.fvf, before.fvf);
    EXPECT_EQ(after.declaration, before.declaration);
    EXPECT_EQ(after.program, before.program);
}

TEST_F(TextSprites, AResetMakesTheFontAgainAndTheTextDrawsOnTheNewViewport)
{
    static const char capture[] = "__scrCap"; // the live capture target makes F2 a full rebuild
    ASSERT_EQ(gm().CreateCaptureTarget(0, capture), 0);
    graphicstest::MakeTextSprite(3, kFontSlot, 4000, kLine, { 100, 200, 700, 260 }, 0xFFFF8000);
    ASSERT_EQ(gm().RenderFrame(), 1);
    ASSERT_EQ(gm().ChangeResolution(640, 360, 1), 1);
    // Refers to the slot and not to the old font, because ChangeResolution replaces the font and
    // earlier pointers to it go stale.
    const FontSlot& slot = gm().fontSlots[kFontSlot];
    ASSERT_NE(slot.font, nullptr);
    // The reset makes the new font from the face and height kept in the slot.
    EXPECT_EQ(slot.font->face(), kGothicFace);
    EXPECT_EQ(slot.font->height(), kHeight);
    EXPECT_EQ(slot.font->glyphs().size(), 0u); // a new font rasterises anew
    log().ClearLogs();
    ASSERT_EQ(gm().RenderFrame(), 1);
    const std::vector<Draw> draws = TextDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture0, slot.font->glyphs().Page(0));
    // Viewport pixels: the text keeps its pixel position on the smaller back buffer.
    const dx::Vec3 corner = OnScreen(draws[0], draws[0].firstPosition, 640, 360);
    EXPECT_NEAR(corner.x, 99.5f, 1e-3f);
    EXPECT_NEAR(corner.y, 199.5f, 1e-3f);
}

TEST_F(TextSprites, ReleaseReturnsTheSlotAndLeavesTheTextAndFont)
{
    // An array on the stack: the geometry merely points at it, so releasing the sprite must not
    // free it.
    char text[] = "ABC";
    graphicstest::MakeTextSprite(3, kFontSlot, 7, text, { 0, 0, 100, 100 }, 0xFFFFFFFF);
    EXPECT_EQ(gm().ReleaseSprite(3), 1);
    const SpriteSlot& s = gm().spriteSlots[3];
    EXPECT_EQ(s.used, 0);
    EXPECT_EQ(s.type, kSpriteNone);
    // Empty is -1, because 0 is itself a valid slot index.
    EXPECT_EQ(s.texture, -1);
    EXPECT_EQ(s.geometry, nullptr);
    EXPECT_STREQ(text, "ABC");
    EXPECT_NE(gm().fontSlots[kFontSlot].font, nullptr);
}

TEST(TextFont, CreationRefusesWhatCannotMakeAFont)
{
    gpu::GetDriverTestConfig() = {};
    // Has to be set before CreateDevice, which the test calls itself.
    gpu::GetDriverTestConfig().forceRecording = true;
    dx::Font* font = nullptr;
    EXPECT_EQ(dx::CreateFont(nullptr, 19, kGothicFace, &font), gpu::kInvalidCall);
    EXPECT_EQ(font, nullptr);
    ASSERT_EQ(g_graphicsManager.CreateDevice(1280, 720, 1), 1);
    gpu::Device* d = g_graphicsManager.device;
    EXPECT_EQ(dx::CreateFont(d, 19, nullptr, &font), gpu::kInvalidCall);
    EXPECT_EQ(dx::CreateFont(d, 0, kGothicFace, &font), gpu::kInvalidCall);
    EXPECT_EQ(dx::CreateFont(d, plat::kMaxGlyphHeight + 1, kGothicFace, &font), gpu::kInvalidCall);
    EXPECT_EQ(font, nullptr);
    ASSERT_EQ(dx::CreateFont(d, 25, kGothicFace, &font), gpu::kOk);
    EXPECT_EQ(font->height(), 25);
    EXPECT_EQ(font->face(), kGothicFace);
    // The font holds the device until it goes.
    const uint32_t refs = d->RefCount();
    font->Release();
    EXPECT_EQ(d->RefCount(), refs - 1);
    g_graphicsManager.Release();
    // The configuration is shared by the tests in the process, so it goes back to its defaults.
    gpu::GetDriverTestConfig() = {};
}

} // namespace
