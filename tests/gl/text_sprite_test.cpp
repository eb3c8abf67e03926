#include "../graphics/text_sprite_helpers.h"
#include "gl_scene_fixture.h"
#include "platform/text/glyph_rasterizer.h"

#include <string>
#include <vector>

namespace {

using namespace gltest;

constexpr int kHeight = 25; // cells advance 24 pixels
constexpr int kLeft = 200;
constexpr int kTop = 300;
constexpr uint32_t kYellow = 0xFFFFFF00u;
const char* const kLine = "日本語のテキスト";
constexpr int kCharacters = 8;

// Yellow of that glyph alpha blended over black.
uint32_t YellowOver(uint32_t texel)
{
    const uint32_t level = texel >> 24;
    return 0xFF000000u | (level << 16) | (level << 8);
}

// A line of Japanese text in yellow over a black screen, drawn by a text sprite over the
// 3D pass, with a live capture target so that F2 rebuilds everything.
class GlTextSprite : public GlScene {
protected:
    void SetUp() override
    {
        Open({});
        static const char capture[] = "__scrCap";
        ASSERT_EQ(gm().CreateCaptureTarget(0, capture), 0);
        Background(0xFF000000u);
        graphicstest::MakeFontSlot(1, graphicstest::kGothicFace, kHeight);
        graphicstest::MakeTextSprite(2, 1, 4000, kLine, { kLeft, kTop, kLeft + 600, kTop + 40 }, kYellow);
    }

    // The rasteriser's own image of the first character.
    plat::GlyphImage FirstGlyph()
    {
        plat::GlyphRasterizer rasterizer;
        plat::GlyphImage image;
        EXPECT_TRUE(rasterizer.Render(kLine, kHeight, graphicstest::kGothicFace, &image));
        return image;
    }

    static bool Lit(uint32_t p) { return (p & 0x00FFFFFFu) != 0; }

    // Every cell has ink, and nothing outside the line's cells is lit.
    void ExpectTheLineAndNothingElse(const std::vector<uint32_t>& px)
    {
        const int right = kLeft + (kCharacters - 1) * (kHeight - 1) + kHeight;
        for (int c = 0; c < kCharacters; ++c) {
            int lit = 0;
            for (int y = kTop; y < kTop + kHeight; ++y)
                for (int x = kLeft + c * (kHeight - 1); x < kLeft + (c + 1) * (kHeight - 1); ++x)
                    lit += Lit(At(px, x, y));
            EXPECT_GT(lit, 20) << "cell " << c;
        }
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const bool inLine = x >= kLeft && x < right && y >= kTop && y < kTop + kHeight;
                if (!inLine && Lit(At(px, x, y))) {
                    ADD_FAILURE() << "lit at " << x << ", " << y;
                    return;
                }
            }
    }

    // The first cell holds the rasterised glyph texel for texel, tinted yellow.
    void ExpectTheFirstGlyphAtTheRectanglesCorner(const std::vector<uint32_t>& px)
    {
        const plat::GlyphImage glyph = FirstGlyph();
        ASSERT_EQ(glyph.width, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kHeight - 1; ++x) { // the last column is under the next cell
                const uint32_t texel = glyph.pixels[size_t(y) * glyph.width + x];
                ASSERT_TRUE(Near(At(px, kLeft + x, kTop + y), YellowOver(texel))) << x << ", " << y;
            }
    }
};

TEST_F(GlTextSprite, ALineOfJapaneseTextStandsWhereTheSpritePutsIt)
{
    const std::vector<uint32_t> px = Frame();
    ExpectTheLineAndNothingElse(px);
    ExpectTheFirstGlyphAtTheRectanglesCorner(px);
}

TEST_F(GlTextSprite, TheSameTextAfterTheF2CycleRebuiltTheFont)
{
    const std::vector<uint32_t> before = Frame();
    ASSERT_EQ(gm().ChangeResolution(640, 360, 1), 1);
    ASSERT_EQ(gm().fontSlots[1].font->glyphs().size(), 0u); // made again
    ASSERT_EQ(Render(), 1);
    ASSERT_EQ(gm().ChangeResolution(1280, 720, 1), 1);
    const std::vector<uint32_t> after = Frame();
    EXPECT_EQ(after, before);
    ExpectTheFirstGlyphAtTheRectanglesCorner(after);
}

} // namespace
