/*
 * Checks GlyphRasterizer by drawing single characters into square cells and reading back the
 * texels and metrics. A parameterised test holds the ink to the box the metrics describe; the
 * others cover scaling, refused input, single-byte text and changes of face. Render reports
 * refusal through its return value, so tests assert on it before they look at an image they expect
 * to be drawn.
 */
#include "platform/text/glyph_rasterizer.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

const char* const kGothic = "ＭＳ ゴシック";

bool IsGlyphAlpha(uint32_t alpha)
{
    // The division truncates, and the alpha has to match it exactly: level 8 of 16 is 127, and 128
    // is not accepted. Both ends count, so 0 and 255 are levels too.
    for (int level = 0; level <= plat::kCoverageLevels; ++level) {
        if (alpha == static_cast<uint32_t>(level * 255 / plat::kCoverageLevels))
            return true;
    }
    return false;
}

struct GlyphCase {
    const char* character;
    int height;
};

class GlyphRasterizerTest : public ::testing::TestWithParam<GlyphCase> {
protected:
    plat::GlyphRasterizer rasterizer;
};

// A kanji and a kana at the two atlas sizes: a cell-sized image, white ink at the 17
// coverage levels only, and ink only inside the black box placed by the metrics.
TEST_P(GlyphRasterizerTest, WhiteInkAtCoverageLevelsInsideThePlacedBlackBox)
{
    const GlyphCase c = GetParam();
    plat::GlyphImage glyph;
    ASSERT_TRUE(rasterizer.Render(c.character, c.height, kGothic, &glyph));
    const plat::GlyphMetrics& m = glyph.metrics;
    EXPECT_EQ(m.cellHeight, c.height);
    EXPECT_EQ(glyph.width, c.height);
    EXPECT_EQ(glyph.height, c.height);
    ASSERT_EQ(glyph.pixels.size(), static_cast<size_t>(c.height * c.height));
    EXPECT_GT(m.ascent, c.height / 2);
    EXPECT_LT(m.ascent, c.height);

    const int boxLeft = m.originX;
    // The ascent places the baseline below the cell's top, and originY is the height of the box's
    // top above that baseline: an ascent of 16 and an originY of 14 start the box at row 2.
    const int boxTop = m.ascent - m.originY;
    // The box width is rounded up to a multiple of 4, so 17 becomes 20. The padding columns count
    // as inside the box and hold white texels too.
    const int boxRight = boxLeft + ((m.blackBoxX + 3) & ~3);
    const int boxBottom = boxTop + m.blackBoxY;
    // The whole ink of these characters fits the cell.
    EXPECT_GE(boxLeft, 0);
    EXPECT_GE(boxTop, 0);
    // The unpadded width is used here, since the padding may reach past the cell's edge even when
    // the ink fits.
    EXPECT_LE(boxLeft + m.blackBoxX, c.height);
    EXPECT_LE(boxBottom, c.height);

    std::set<uint32_t> alphas;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            const uint32_t texel = glyph.pixels[y * glyph.width + x];
            const bool inBox = x >= boxLeft && x < boxRight && y >= boxTop && y < boxBottom;
            // Outside the box the whole texel is 0, colour included; inside it the colour stays
            // white even where the alpha is 0.
            if (!inBox) {
                EXPECT_EQ(texel, 0u) << "outside the black box at " << x << "," << y;
                continue;
            }
            EXPECT_EQ(texel & 0x00FFFFFFu, 0x00FFFFFFu) << x << "," << y;
            EXPECT_TRUE(IsGlyphAlpha(texel >> 24)) << (texel >> 24) << " at " << x << "," << y;
            alphas.insert(texel >> 24);
        }
    }
    EXPECT_TRUE(alphas.count(255)) << "no fully covered texel";
    // Four different alphas mean at least two partial levels besides 0 and 255.
    EXPECT_GE(alphas.size(), 4u) << "edges are not antialiased";
}

INSTANTIATE_TEST_SUITE_P(KanjiAndKana, GlyphRasterizerTest,
    ::testing::Values(GlyphCase { "腕", 19 }, GlyphCase { "腕", 25 }, GlyphCase { "あ", 19 },
        GlyphCase { "あ", 25 }, GlyphCase { "ソ", 19 }, GlyphCase { "ｇ", 25 }));

TEST(GlyphRasterizer, LargerCellsGiveLargerGlyphs)
{
    plat::GlyphRasterizer rasterizer;
    plat::GlyphImage small, large;
    ASSERT_TRUE(rasterizer.Render("あ", 19, kGothic, &small));
    ASSERT_TRUE(rasterizer.Render("あ", 25, kGothic, &large));
    EXPECT_GT(large.metrics.blackBoxY, small.metrics.blackBoxY);
    EXPECT_GT(large.metrics.ascent, small.metrics.ascent);
}

TEST(GlyphRasterizer, RefusedCharactersAndHeightsLeaveTheImageAlone)
{
    struct Refused {
        const char* what;
        // A std::string and not a char pointer, so that the case with an explicit length of 2
        // keeps its NUL as a second byte.
        std::string character;
        int height;
    };
    const Refused cases[] = {
        { "full-width space", "　", 19 },
        { "full-width space at 25", "　", 25 },
        { "lead byte without trail", "\x82", 19 },
        { "lead byte before the terminator", std::string("\x82\0", 2), 19 },
        { "unmapped double-byte code", "\x85\x40", 19 },
        { "unmapped single byte", "\xA0", 19 },
        { "empty text", "", 19 },
        { "zero height", "あ", 0 },
        { "negative height", "あ", -19 },
        { "height beyond the limit", "あ", plat::kMaxGlyphHeight + 1 },
    };
    plat::GlyphRasterizer rasterizer;
    for (const Refused& r : cases) {
        plat::GlyphImage glyph;
        // The 7 is a marker: a refused Render must leave it, and the empty pixels, as they were.
        glyph.width = 7;
        EXPECT_FALSE(rasterizer.Render(r.character, r.height, kGothic, &glyph)) << r.what;
        EXPECT_EQ(glyph.width, 7) << r.what;
        EXPECT_TRUE(glyph.pixels.empty()) << r.what;
    }
}

TEST(GlyphRasterizer, SingleBytesAreCharactersOfTheirOwn)
{
    plat::GlyphRasterizer rasterizer;
    plat::GlyphImage letter, space;
    // Only the first character counts: "AB" draws "A".
    ASSERT_TRUE(rasterizer.Render("AB", 19, kGothic, &letter));
    plat::GlyphImage alone;
    ASSERT_TRUE(rasterizer.Render("A", 19, kGothic, &alone));
    EXPECT_EQ(letter.pixels, alone.pixels);
    EXPECT_GT(letter.metrics.blackBoxX, 0);

    // A character without ink is an empty image, not a failure.
    ASSERT_TRUE(rasterizer.Render(" ", 19, kGothic, &space));
    // Unlike the full-width space, which is refused above, the single-byte space succeeds with a
    // full cell of zero texels.
    EXPECT_EQ(space.width, 19);
    EXPECT_EQ(space.pixels, std::vector<uint32_t>(19 * 19, 0u));
}

TEST(GlyphRasterizer, FacesDrawTheirOwnShapes)
{
    plat::GlyphRasterizer rasterizer;
    plat::GlyphImage gothic, mincho, again;
    ASSERT_TRUE(rasterizer.Render("永", 25, kGothic, &gothic));
    ASSERT_TRUE(rasterizer.Render("永", 25, "ＭＳ 明朝", &mincho));
    // Drawing the first face again after the other one shows that the rasterizer carries nothing
    // over from a change of face.
    ASSERT_TRUE(rasterizer.Render("永", 25, kGothic, &again));
    EXPECT_NE(gothic.pixels, mincho.pixels);
    EXPECT_EQ(gothic.pixels, again.pixels);
}

} // namespace
