/*
 * Runs the glyphgen tool to draw the 19 and 25 texel atlases, decodes the PNG files and compares
 * chosen cells with what GlyphRasterizer draws for the same characters. The suite draws and
 * decodes once, and the tests only read the shared images. The last test draws a second pair under
 * another prefix, so the first pair stays in place for comparison.
 */
#include "platform/d3dx/image_decode.h"
#include "platform/text/glyph_rasterizer.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// The command line passes no face, so the tool's own choice has to match this one for the texels
// to agree.
const char* const kAtlasFace = "ＭＳ ゴシック";

struct Cell {
    const char* character;
    int column;
    int row;
};

// The table's telling rows, at the cells the table gives them.
const Cell kTellingCells[] = {
    { "ク", 0, 0 },
    { "一", 18, 0 },
    { "俍", 63, 0 },
    { "偀", 0, 1 },
    { "：", 57, 7 },
    { "；", 0, 8 },
    { "６", 46, 15 },
    { "腕", 31, 61 },
};

// Draws both atlases with the build's glyphgen into a temporary folder.
class GlyphAtlasTest : public ::testing::Test {
protected:
    // Drawing has to come before decoding, which reads the files it leaves in dir_.
    static void SetUpTestSuite()
    {
        dir_ = new testsupport::TempDir();
        ASSERT_EQ(Draw("a"), 0);
        atlas19_ = Decode("a19.png");
        atlas25_ = Decode("a25.png");
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    static int Draw(const std::string& prefix)
    {
        // The single quotes keep a path with spaces together as one shell argument.
        const std::string command = std::string("'")
            + VALNERIA_BUILD_DIR "/tools/glyphgen/glyphgen' --charlist '"
            + VALNERIA_SOURCE_DIR "/assets/font/charlist.txt' --atlas 19 '"
            + (*dir_ / (prefix + "19.png")).string() + "' --atlas 25 '"
            + (*dir_ / (prefix + "25.png")).string() + "'";
        return std::system(command.c_str());
    }

    static dx::Image Decode(const std::string& name)
    {
        const std::vector<unsigned char> bytes = testsupport::readFile(*dir_ / name);
        dx::Image image;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // an image. After a failure the caller still gets an image, so tests check for empty
        // pixels before indexing.
        EXPECT_TRUE(dx::DecodeImage(bytes.data(), bytes.size(), &image)) << name;
        return image;
    }

    static uint32_t Texel(const dx::Image& atlas, int x, int y)
    {
        return atlas.pixels[static_cast<size_t>(y) * atlas.width + x];
    }

    static void ExpectCellIsGlyph(const dx::Image& atlas, int size, const Cell& cell)
    {
        plat::GlyphRasterizer rasterizer;
        plat::GlyphImage glyph;
        ASSERT_TRUE(rasterizer.Render(cell.character, size, kAtlasFace, &glyph));
        // Differences are counted and reported once per cell, not once per texel, which could be
        // 625 failures at size 25.
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Cell positions count whole cells: (46, 15) at size 19 starts at texel (874,
                // 285).
                if (Texel(atlas, cell.column * size + x, cell.row * size + y) != glyph.pixels[y * size + x])
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "cell (" << cell.column << ", " << cell.row << ") at size " << size;
    }

    static inline testsupport::TempDir* dir_ = nullptr;
    static inline dx::Image atlas19_;
    static inline dx::Image atlas25_;
};

TEST_F(GlyphAtlasTest, AtlasesAreSixtyFourCellsWideAndSixtyTwoRowsHigh)
{
    EXPECT_EQ(atlas19_.width, 64 * 19);
    EXPECT_EQ(atlas19_.height, 62 * 19);
    EXPECT_EQ(atlas25_.width, 64 * 25);
    EXPECT_EQ(atlas25_.height, 62 * 25);
}

TEST_F(GlyphAtlasTest, CellsHoldTheRasterisersGlyphs)
{
    ASSERT_FALSE(atlas19_.pixels.empty());
    ASSERT_FALSE(atlas25_.pixels.empty());
    for (const Cell& cell : kTellingCells) {
        ExpectCellIsGlyph(atlas19_, 19, cell);
        ExpectCellIsGlyph(atlas25_, 25, cell);
    }
}

TEST_F(GlyphAtlasTest, CellsAfterRow505AreEmpty)
{
    for (const auto& [atlas, size] : { std::pair { &atlas19_, 19 }, std::pair { &atlas25_, 25 } }) {
        ASSERT_FALSE(atlas->pixels.empty());
        // Cells are numbered along the rows, so 506 to 511 are columns 58 to 63 of row 7. They lie
        // between the telling cells (57, 7), number 505, and (0, 8), number 512.
        for (int cell = 506; cell < 512; ++cell) {
            const int left = (cell % 64) * size;
            const int top = (cell / 64) * size;
            for (int y = top; y < top + size; ++y) {
                for (int x = left; x < left + size; ++x)
                    ASSERT_EQ(Texel(*atlas, x, y), 0u) << "cell " << cell << " at size " << size;
            }
        }
    }
}

TEST_F(GlyphAtlasTest, DrawingAgainGivesTheSameFiles)
{
    ASSERT_EQ(Draw("b"), 0);
    EXPECT_EQ(testsupport::readFile(*dir_ / "a19.png"), testsupport::readFile(*dir_ / "b19.png"));
    EXPECT_EQ(testsupport::readFile(*dir_ / "a25.png"), testsupport::readFile(*dir_ / "b25.png"));
}

} // namespace
