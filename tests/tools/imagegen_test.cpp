/*
 * Runs the picture tool as a separate process on small text descriptions and checks the files it
 * writes texel by texel, along with its exit codes and messages. The fixture writes a description
 * into a fresh folder, runs the tool and decodes the result with stb_image, a decoder independent
 * of the tool. Other tests read the pictures the build has already drawn, so they need a finished
 * build. Texels are compared with a small tolerance for rounding, while file formats and repeated
 * runs are compared byte for byte.
 */
#include "support/temp_dir.h"
#include "support/tool_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

const std::string kImagegen = VALNERIA_IMAGEGEN_TOOL;
const fs::path kDescriptions = fs::path(VALNERIA_SOURCE_DIR) / "assets/images";
const fs::path kGeneratedRoot = fs::path(VALNERIA_BUILD_DIR) / "gen";
// The digit strip and size tests read the build's own output here rather than drawing anew.
const fs::path kGenerated = kGeneratedRoot / "sys";

// Descriptions are UTF-8, while plain literals here are CP932.
std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

using testsupport::Quoted;
using testsupport::ToolRun;

// The arguments reach the shell as they stand, so callers quote each path themselves.
ToolRun Imagegen(const std::string& arguments)
{
    return testsupport::RunTool(kImagegen, arguments);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Rows are stored top to bottom, four bytes a texel: in a 64-wide image (12, 4) starts at byte
    // (4 * 64 + 12) * 4 = 1072. Nothing checks the range, so a test must know the size first.
    uint32_t At(int x, int y) const // 0xRRGGBBAA
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    int Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

bool Decode(const std::vector<unsigned char>& bytes, Image* image)
{
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so a 24-bit BMP comes back with alpha
    // 255.
    stbi_uc* pixels = stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &image->width, &image->height, &channels, 4);
    if (!pixels)
        return false;
    image->rgba.assign(pixels, pixels + static_cast<size_t>(image->width) * image->height * 4);
    stbi_image_free(pixels);
    return true;
}

// The top byte is widened before its shift, since a value of 0x80 or more shifted by 24 would
// overflow an int. The four bytes at `at` must exist.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// A texel and the colour it should have, 0xRRGGBBAA, each channel within 1.
struct TexelCase {
    int x, y;
    uint32_t rgba;
};

// Each channel is compared on its own, because a tolerance of 1 on the packed value would let only
// the alpha vary.
template <size_t N> void ExpectTexels(const Image& image, const TexelCase (&cases)[N])
{
    for (const TexelCase& c : cases) {
        const uint32_t got = image.At(c.x, c.y);
        for (int shift = 0; shift < 32; shift += 8) {
            EXPECT_NEAR(int(got >> shift & 0xFF), int(c.rgba >> shift & 0xFF), 1)
                << "at (" << c.x << ", " << c.y << "): " << std::hex << got;
        }
    }
}

// Each test gets a new fixture and so an empty folder, but every Draw within a test overwrites the
// same image.txt.
class ImagegenRun : public ::testing::Test {
protected:
    // Draws the description into out (by its extension); the tool's exit code.
    ToolRun Draw(const std::string& description, const std::string& out = "out.png")
    {
        dir_.write("image.txt", description);
        return Imagegen(Quoted(dir_ / "image.txt") + " " + Quoted(dir_ / out));
    }

    // A failed run or decode is recorded without stopping the test, and the caller then gets an
    // image without texels.
    Image DrawPng(const std::string& description)
    {
        const ToolRun run = Draw(description);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Image image;
        EXPECT_TRUE(Decode(testsupport::readFile(dir_ / "out.png"), &image));
        return image;
    }

    testsupport::TempDir dir_;
};

TEST_F(ImagegenRun, ShapesPaintTheirColoursWhereTheDescriptionPutsThem)
{
    const Image image = DrawPng("size 64 32\n"
                                "# a comment line\n"
                                "fill #102030\n"
                                "rect 0 0 8 8 #FF0000\n"
                                "rect 8 0 8 8 #FFFFFF80\n"
                                "gradient 16 0 16 8 #000000 #FFFFFF dir=horizontal\n"
                                "frame 32 0 32 32 radius=8 border=2 edge=#00FF00 fill=#0000FF\n"
                                "circle 16 24 6 #FFFF00\n");
    // The size is asserted before any texel is read, as a failed draw leaves nothing to index.
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    // The statements paint in order, each over the ones before. The half-white value follows from
    // alpha 128 / 255: red 0x10 becomes (16 * 127 + 255 * 128) / 255 = 136 = 0x88. The gradient is
    // sampled at texel centres, so 0.5 / 16 * 255 gives 8 and 15.5 / 16 * 255 gives 247 = 0xF7.
    // The circle of radius 6 ends at y = 30, just above row 31.
    const TexelCase cases[] = {
        { 0, 0, 0xFF0000FF }, // opaque rectangle replaces the fill
        { 7, 7, 0xFF0000FF }, { 8, 8, 0x102030FF }, // just outside it
        { 12, 4, 0x889098FF }, // half-white over the fill: (fill + white) / 2
        { 16, 4, 0x080808FF }, // gradient, first texel centre at 1/32
        { 31, 4, 0xF7F7F7FF }, // last texel centre at 31/32
        { 48, 1, 0x00FF00FF }, // frame border
        { 48, 16, 0x0000FFFF }, // frame inside
        { 32, 0, 0x102030FF }, // the rounded corner leaves the fill
        { 16, 24, 0xFFFF00FF }, // circle centre
        { 16, 31, 0x102030FF }, // below the circle
    };
    ExpectTexels(image, cases);
}

TEST_F(ImagegenRun, PathsFillAndStrokeWhereTheirPointsLead)
{
    const Image image = DrawPng("size 96 64\n"
                                "fill #000000\n"
                                "polygon #FF0000 4,4 24,4 24,24 4,24 border=3 edge=#0000FF\n"
                                "polygon #FFFFFF 30,20 40,20 40,30 30,30\n"
                                "blob #FFFFFF 50,20 60,20 60,30 50,30\n"
                                "blob #FFFFFF 70,20* 80,20* 80,30* 70,30*\n"
                                "ellipse 48 48 12 3 #00FF00 angle=90\n"
                                "curve 8 #FFFF00 4,40 28,40 width2=0\n");
    // Most texels come in pairs on either side of an edge, so a shape that is shifted, swollen or
    // unturned misses at least one. The stroke is 8 wide at x = 4 and 0 at x = 28: a texel 2.5
    // above its line lies inside it near the start and outside it near the end. The ellipse, once
    // upright, reaches y = 60 but only x = 51.
    const TexelCase cases[] = {
        { 14, 14, 0xFF0000FF }, // polygon inside
        { 5, 14, 0x0000FFFF }, // its border band, inside the outline
        { 2, 14, 0x000000FF }, // outside
        { 35, 19, 0x000000FF }, // a straight edge stays on its line
        { 55, 19, 0xFFFFFFFF }, // the smooth curve through the same corners bulges out
        { 75, 19, 0x000000FF }, // corners keep the blob's edges straight
        { 48, 58, 0x00FF00FF }, // the ellipse turned upright: 12 down from the centre
        { 53, 48, 0x000000FF }, // but only 3 across
        { 6, 37, 0xFFFF00FF }, // the stroke is wide at its start
        { 26, 37, 0x000000FF }, // and thin at its end
    };
    ExpectTexels(image, cases);
}

TEST_F(ImagegenRun, FadeScalesTheAlphaAlongItsRectangle)
{
    // The first fade ramps down over rows 10 to 19 of the full width; the second clears columns 8
    // to 15 of rows 0 to 9. Rows count at their centres, so the ramp gives 0.95 * 255 = 242 and
    // 0.05 * 255 = 13.
    const Image image = DrawPng("size 16 20\nfill #FFFFFF\nfade 0 10 16 10 1 0\nfade 8 0 8 10 0 0\n");
    EXPECT_EQ(image.Alpha(0, 0), 255); // outside both
    EXPECT_EQ(image.Alpha(12, 4), 0); // factor 0
    EXPECT_EQ(image.Alpha(0, 10), 242); // first row of the ramp: 1 - 0.5 / 10
    EXPECT_EQ(image.Alpha(0, 19), 13); // last row: 0.5 / 10
    // Only the alpha is scaled; darker colour here would mean that the tool had multiplied it in.
    EXPECT_EQ(image.At(0, 19) & 0xFFFFFF00u, 0xFFFFFF00u); // colour kept
}

TEST_F(ImagegenRun, GlowsFadeFromTheCentreAndLeaveTheRestClear)
{
    // 16.5 is the centre of texel 16, so that texel gets the peak. Texel (16, 0) lies exactly 16
    // away, where the glow has just reached zero.
    const Image image = DrawPng("size 33 33\nglow 16.5 16.5 16 #FFFFFF falloff=2\n");
    EXPECT_GE(image.Alpha(16, 16), 240);
    // Only the order of brightness is checked between centre and rim, not the exact falloff curve.
    EXPECT_GT(image.Alpha(16, 12), image.Alpha(16, 6));
    EXPECT_GT(image.Alpha(16, 6), 0);
    EXPECT_EQ(image.Alpha(0, 0), 0);
    EXPECT_EQ(image.Alpha(16, 0), 0);
    EXPECT_EQ(image.At(16, 16) & 0xFFFFFF00u, 0xFFFFFF00u);
}

TEST_F(ImagegenRun, NoiseStaysBetweenItsColoursInItsAreaAndTilesThere)
{
    const Image image = DrawPng("size 64 40\nfill #000000\nnoise 7 4 #204060 #A0C0E0 x=8 y=4 w=32 h=32\n");
    int lowest = 255, highest = 0;
    for (int y = 4; y < 36; ++y)
        for (int x = 8; x < 40; ++x) {
            // Red stands in for all channels; its bounds are the red parts of the two colours. The
            // asserts end the test at the first stray texel instead of reporting up to 1024 of
            // them.
            const int r = image.At(x, y) >> 24;
            ASSERT_GE(r, 0x20);
            ASSERT_LE(r, 0xA0);
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
        }
    // A picture of one constant colour would pass the bounds above, so some spread is required
    // too.
    EXPECT_GT(highest - lowest, 40) << "flat";
    EXPECT_EQ(image.At(7, 10), 0x000000FFu) << "outside the area";
    EXPECT_EQ(image.At(40, 10), 0x000000FFu) << "outside the area";
    // Across the area's left and right edges the values meet as they do inside it.
    int seam = 0, inside = 0;
    // Column 39 is the area's last and column 8 its first, so their difference is the step seen
    // when copies lie side by side. Columns 24 and 25 show an ordinary step inside.
    for (int y = 4; y < 36; ++y) {
        seam += std::abs(int(image.At(39, y) >> 24) - int(image.At(8, y) >> 24));
        inside += std::abs(int(image.At(24, y) >> 24) - int(image.At(25, y) >> 24));
    }
    // The 32 allows one level for each row, so that a very smooth spot at the inner columns does
    // not fail a good seam.
    EXPECT_LE(seam, inside * 3 + 32);
}

TEST_F(ImagegenRun, MultiplyScalesEveryTexel)
{
    const Image image = DrawPng("size 4 4\nfill #FF8040\nrect 0 0 2 4 #FFFFFF80\nmultiply #80808080\n");
    // Column 3 lies right of the half-white rectangle, so it holds the plain fill FF8040 at full
    // alpha. Times 128 / 255 that gives 0x80, 0x40, 0x20 and alpha 0x80.
    EXPECT_NEAR(int(image.At(3, 0) >> 24), 0x80, 1);
    EXPECT_NEAR(int(image.At(3, 0) >> 16 & 0xFF), 0x40, 1);
    EXPECT_NEAR(int(image.At(3, 0) >> 8 & 0xFF), 0x20, 1);
    EXPECT_NEAR(image.Alpha(3, 0), 0x80, 1);
}

TEST_F(ImagegenRun, TextInksItsCellsOnlyAndCentresOnItsPoint)
{
    // No fill is given, so the picture starts clear and any alpha above 0 is ink. The two texts
    // sit in separate halves, rows 0 to 29 and 30 to 59, and are measured apart.
    const Image image = DrawPng(Utf8(u8"size 120 60\n"
                                     u8"text 60 0 24 #FFFFFF \"はい\" align=centre\n"
                                     u8"text 0 30 24 #FF0000 \"AB\"\n"));
    // The bounds start inside out, so right stays at -1 when no ink is found.
    int left = image.width, right = -1, bottom = -1;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.Alpha(x, y) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Two 24-pixel cells centred on x = 60: ink within 36 .. 84 and the first line.
    ASSERT_GE(right, 0) << "no ink";
    EXPECT_GE(left, 36);
    EXPECT_LT(right, 84);
    EXPECT_LT(bottom, 24);
    EXPECT_LE(std::abs((left + right) / 2 - 60), 3);
    // Half-width letters advance by half the height: "AB" stays within 24 pixels.
    int redRight = -1;
    for (int y = 30; y < 60; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Alpha(x, y) > 0)
                redRight = std::max(redRight, x);
    // Each letter's cell is 12 wide, so ink past 12 shows that the second letter was drawn and
    // advanced.
    EXPECT_GT(redRight, 12);
    EXPECT_LT(redRight, 24);
}

// The counters step 0.6 of a cell per digit, so every digit's ink must keep to the
// middle 60 % of its cell, or neighbouring digits would overlap.
TEST(ImagegenDigitStrips, InkOfEveryDigitStaysInTheMiddleOfItsCell)
{
    const struct {
        const char* member;
        int cell;
    } strips[] = { { "num25.png", 25 }, { "num16.png", 16 } };
    for (const auto& strip : strips) {
        SCOPED_TRACE(strip.member);
        Image image;
        ASSERT_TRUE(Decode(testsupport::readFile(kGenerated / strip.member), &image));
        // A strip is ten square cells side by side; the loops below index by that layout, so it is
        // asserted first.
        ASSERT_EQ(image.width, 10 * strip.cell);
        ASSERT_EQ(image.height, strip.cell);
        // Integer division rounds down: cell 25 gives step 15 and margin 5, so ink may use columns
        // 5 to 19; cell 16 gives step 9 and margin 3, so columns 3 to 12.
        const int step = strip.cell * 6 / 10;
        const int margin = (strip.cell - step) / 2;
        for (int d = 0; d < 10; ++d) {
            int inked = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < strip.cell; ++x) {
                    if (image.Alpha(d * strip.cell + x, y) == 0)
                        continue;
                    ++inked;
                    EXPECT_GE(x, margin) << "digit " << d;
                    EXPECT_LT(x, strip.cell - margin) << "digit " << d;
                }
            }
            // An empty cell would pass both margin checks without a single texel being tested.
            EXPECT_GT(inked, 10) << "digit " << d << " has no ink";
        }
    }
}

TEST_F(ImagegenRun, BmpIsUncompressed24BitBottomUpWithPaddedRows)
{
    const ToolRun run
        = Draw("size 3 2\nfill #000000\nrect 0 0 1 1 #FF0000\nrect 2 1 1 1 #0000FF\n", "out.bmp");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<unsigned char> bmp = testsupport::readFile(dir_ / "out.bmp");
    const uint32_t rowBytes = 12; // 3 texels of 3 bytes, padded to 4
    // 54 is the 14-byte file header plus the 40-byte info header, so the file must hold no palette
    // and nothing after the rows.
    ASSERT_EQ(bmp.size(), 54 + 2 * rowBytes);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 10), 54u);
    EXPECT_EQ(Le32(bmp, 18), 3u);
    // A positive height means that the bottom row is stored first; a top-down file would hold a
    // negative one here.
    EXPECT_EQ(Le32(bmp, 22), 2u);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(Le32(bmp, 30), 0u);
    // The bottom row comes first, in blue, green, red order.
    const size_t bottom = 54, top = 54 + rowBytes;
    // Texel 2 starts 2 * 3 = 6 bytes into the row: blue at 6, green at 7, red at 8.
    EXPECT_EQ(bmp[bottom + 6], 0xFF); // (2, 1) blue
    EXPECT_EQ(bmp[bottom + 8], 0x00);
    EXPECT_EQ(bmp[top + 2], 0xFF); // (0, 0) red
    EXPECT_EQ(bmp[top + 0], 0x00);
    Image decoded;
    // Decoding the same bytes shows that another reader agrees with the layout checked by hand
    // above.
    ASSERT_TRUE(Decode(bmp, &decoded));
    EXPECT_EQ(decoded.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(decoded.At(2, 1), 0x0000FFFFu);
    EXPECT_EQ(decoded.At(1, 0), 0x000000FFu);
}

TEST_F(ImagegenRun, SameDescriptionGivesTheSameBytes)
{
    // The stars are scattered by the tool, so this catches any placement or text drawing that
    // varies from run to run.
    const std::string description = Utf8(u8"size 80 40\nstars 9 40 0 0 80 40 1 3 #FFFFFF\n"
                                         u8"text 2 2 20 #FFFFFF \"ロード\" outline=#000000 bold=1\n");
    ASSERT_EQ(Draw(description, "a.png").exitCode, 0);
    ASSERT_EQ(Draw(description, "b.png").exitCode, 0);
    const std::vector<unsigned char> a = testsupport::readFile(dir_ / "a.png");
    // readFile returns nothing for a file that cannot be opened, so without this check two missing
    // files would count as equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, testsupport::readFile(dir_ / "b.png"));
}

TEST_F(ImagegenRun, EmbeddedSourceHoldsThePngBytes)
{
    const std::string description = "size 7 5\nfill #336699\n";
    ASSERT_EQ(Draw(description, "plain.png").exitCode, 0);
    // The description is the image.txt that the Draw above left in the folder, so both outputs
    // come from the same input.
    const ToolRun run
        = Imagegen("--embed kTestPng " + Quoted(dir_ / "image.txt") + " " + Quoted(dir_ / "out.cpp"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<unsigned char> source = testsupport::readFile(dir_ / "out.cpp");
    const std::string text(source.begin(), source.end());
    EXPECT_NE(text.find("extern const unsigned char kTestPng[];"), std::string::npos);
    std::vector<unsigned char> bytes;
    // Every "0x" in the source is taken as one array byte with two hex digits. The search resumes
    // after the prefix, so each is read once.
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(at + 2, 2), nullptr, 16)));
    EXPECT_EQ(bytes, testsupport::readFile(dir_ / "plain.png"));
    EXPECT_NE(text.find("const unsigned int kTestPngSize = " + std::to_string(bytes.size()) + ";"),
        std::string::npos);
}

TEST_F(ImagegenRun, BadDescriptionsFailWithTheLineAndWriteNothing)
{
    const struct {
        std::string description;
        std::string message;
    } cases[] = {
        { "fill #000000\n", "must start with \"size" },
        { "size 0 10\n", "line 1: size: each side" },
        { "size 10 5000\n", "line 1: size: each side" },
        { "size ten 10\n", "not a whole number" },
        { "size 10 10\nsparkle 1 2\n", "line 2: unknown statement \"sparkle\"" },
        { "size 10 10\n\nrect 0 0 5 #FFFFFF\n", "line 3: rect: takes 5 arguments, not 4" },
        { "size 10 10\nrect 0 0 5 5 #FFF\n", "is not a colour" },
        { "size 10 10\nrect 0 0 5 5 #GG0000\n", "is not a colour" },
        { "size 10 10\ncircle 5 5 x #FFFFFF\n", "\"x\" is not a number" },
        { "size 10 10\ncircle 5 5 2 #FFFFFF glitter=1\n", "unknown option \"glitter\"" },
        { "size 10 10\ncircle 1e30 5 2 #FFFFFF\n", "\"1e30\" is out of range" },
        { "size 10 10\ntext 0 0 8 #FFFFFF \"a\" outline=#000000 outlinewidth=50\n", "outline width" },
        { "size 10 10\ngradient 0 0 5 5 #000000 #FFFFFF dir=diagonal\n", "not one of the choices" },
        { "size 10 10\ntext 0 0 8 #FFFFFF \"open\n", "line 2: unclosed quote" },
        { "size 10 10\ntext 0 0 0 #FFFFFF \"a\"\n", "text height 0 is out of range" },
        { Utf8(u8"size 10 10\ntext 0 0 8 #FFFFFF \"\U0001F600\"\n"), "code page lacks" },
        { "size 10 10\ndigits 0 0 0 #FFFFFF\n", "cell size" },
        { "size 10 10\nnoise 1 20 #000000 #FFFFFF\n", "noise cells" },
        { "size 10 10\nnoise 1 2 #000000 #FFFFFF octaves=9\n", "octaves" },
        { "size 10 10\nnoise 1 2 #000000 #FFFFFF x=5 w=8\n", "inside the picture" },
        { "size 10 10\npolygon #FFFFFF 1,1 5,5\n", "polygon: takes at least 4 arguments, not 3" },
        { "size 10 10\nblob #FFFFFF 1,1 5,5 3\n", "point 4 \"3\" is not X,Y" },
        { "size 10 10\ncurve 2 #FFFFFF 1,1 5,x\n", "\"x\" is not a number" },
        { "size 10 10\nellipse 5 5 0 2 #FFFFFF\n", "both radii" },
        { "size 10 10\nfade 0 0 5 5 1 2\n", "between 0 and 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const ToolRun run = Draw(c.description);
        // A bad description exits with 1, while a wrong command line exits with 2.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("image.txt"), std::string::npos) << run.output;
        // All cases share one folder, so a picture written by one case would make the later ones
        // fail here as well.
        EXPECT_FALSE(fs::exists(dir_ / "out.png"));
    }
}

TEST(ImagegenCommandLine, WrongArgumentsPrintTheUsage)
{
    // In turn: no arguments, no output path, an extension the tool does not write, and an --embed
    // that takes a.txt as its name and so leaves a single path.
    for (const std::string arguments : { "", "a.txt", "a.txt out.jpg", "--embed a.txt out.cpp" }) {
        const ToolRun run = Imagegen(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.output.find("usage:"), std::string::npos) << arguments;
    }
    // This command line is well formed, so the missing input counts as a failed drawing and not as
    // wrong usage.
    const ToolRun missing = Imagegen("/nonexistent/d.txt /tmp/never.png");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("cannot be opened"), std::string::npos);
}

// The layouts place these pictures by their sizes: the full-screen ones must cover
// the 1280 x 720 screen, the others are the sizes the screens were laid out for.
TEST(ImagegenDemoImages, BuiltMembersHaveTheSizesTheScreensAssume)
{
    const struct {
        const char* member;
        int width, height;
    } members[] = {
        { "titlebg.png", 1280, 720 },
        { "bgblack.png", 1280, 720 },
        { "bgmoning.png", 1280, 720 },
        { "bgafter.png", 1280, 720 },
        { "bgnight.png", 1280, 720 },
        { "titlemask.png", 1280, 540 },
        { "battleInfo.png", 1280, 160 },
        { "SystemMessage.png", 600, 200 },
        { "MessageWindow.png", 800, 200 },
        { "SelectButton.png", 400, 50 },
        { "SelectActiveButton.png", 400, 50 },
        { "questwindow.png", 1000, 660 },
        { "questbutton.png", 500, 45 },
        { "questcursor.png", 500, 45 },
        { "saveloadWindow.png", 900, 560 },
        { "saveloadButton.png", 760, 56 },
        { "saveloadCursor.png", 760, 56 },
        { "saveloadhelp.png", 420, 25 },
        { "statusgage.png", 200, 20 },
        { "hpgage.png", 200, 20 },
        { "spgage.png", 200, 20 },
        { "spark.bmp", 64, 64 },
        { "smoke.bmp", 64, 64 },
    };
    for (const auto& m : members) {
        SCOPED_TRACE(m.member);
        Image image;
        // A picture that is missing or cannot be decoded ends the test, as its size would mean
        // nothing.
        ASSERT_TRUE(Decode(testsupport::readFile(kGenerated / m.member), &image));
        EXPECT_EQ(image.width, m.width);
        EXPECT_EQ(image.height, m.height);
    }
    // Additive particles: 24-bit BMP on black.
    for (const char* bmp : { "spark.bmp", "smoke.bmp" }) {
        const std::vector<unsigned char> bytes = testsupport::readFile(kGenerated / bmp);
        ASSERT_GT(bytes.size(), 54u) << bmp;
        // The depth is read from the raw header, since Decode turns every file into four channels.
        // The size check above keeps this index in range.
        EXPECT_EQ(bytes[28], 24) << bmp;
        Image image;
        ASSERT_TRUE(Decode(bytes, &image));
        // Black adds nothing in additive drawing, so a black corner keeps the square's outline
        // from showing, while the centre must be bright.
        EXPECT_EQ(image.At(0, 0), 0x000000FFu) << bmp;
        EXPECT_GT(image.At(32, 32) >> 24, 0x80u) << bmp;
    }
}

// Every description in the assets is drawn by the build and packed into an archive.
TEST(ImagegenDemoImages, EveryDescriptionIsDrawnAndPacked)
{
    // The two manifests are joined, so a picture may be listed in either one.
    std::string manifests;
    for (const char* name : { "data1.manifest", "data2.manifest" }) {
        const std::vector<unsigned char> m
            = testsupport::readFile(fs::path(VALNERIA_SOURCE_DIR) / "assets" / name);
        manifests.append(m.begin(), m.end());
    }
    int count = 0;
    for (const char* folder : { "sys", "chara", "event", "mask" }) {
        for (const auto& entry : fs::directory_iterator(kDescriptions / folder)) {
            // stem() drops only the last extension, so a description named x.png.txt stands for
            // the member x.png.
            const std::string member = std::string(folder) + "/" + entry.path().stem().string();
            SCOPED_TRACE(member);
            EXPECT_TRUE(fs::exists(kGeneratedRoot / member));
            // The newlines on both sides make this match a whole manifest line, not the tail of a
            // longer name.
            EXPECT_NE(manifests.find("\n" + member + "  " + member + "\n"), std::string::npos);
            ++count;
        }
    }
    // A lower bound on the count keeps the test from passing when the folders are empty or nearly
    // so.
    EXPECT_GE(count, 88);
}

} // namespace
