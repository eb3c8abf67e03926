/*
 * Checks how the text windows split a string into cells, place and reveal the glyphs and hold
 * their textures. The first fixture tests cGMes, which cuts its glyphs from font atlases, the
 * second cHMes with one texture per character; the helpers take a cHMes and serve both. SetText
 * copies the string and lays it out at once, and with an interval above 0 the calls of Update then
 * reveal it. The full-width characters here take two bytes each, and a cell stands for two bytes
 * of text.
 */
#include "content/glyph_table.h"
#include "ui/gmes.h"
#include "ui/hmes.h"
#include "window_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

class TextWindowTest : public uitest::WindowFixture {
protected:
    void TearDown() override
    {
        // The window goes first, so that its sprites and texture uses are released before the base
        // fixture is torn down.
        text.reset();
        WindowFixture::TearDown();
    }

    // Laid out at (100, 200) with the given size and interval, white.
    void Set(cHMes& mes, const std::string& text, int size = 25, int interval = 0)
    {
        // An interval of 0 shows the whole text at once. The last argument turns the shadow on and
        // is 0 here; the parameter text hides the member of the same name.
        mes.SetText(text.c_str(), 100.0f, 200.0f, 5000, size, interval, kWhite, 0, 0);
    }

    // Lit texture coordinates of the glyph layer of cell i: left, top, right, bottom.
    static std::vector<float> CellUv(const cHMes& mes, int i)
    {
        // Vertex 2 carries the left and top coordinates and vertex 1 the right and bottom ones, so
        // these two corners give the whole rectangle.
        const SpriteVertex* v = Slot(mes.cells[i].glyphLayer.spriteSlot).quad()->vertices;
        return { v[2].u, v[2].v, v[1].u, v[1].v };
    }

    // The shown state of every cell up to `cells`, after each of `updates` updates.
    static std::vector<std::string> RevealTimeline(cHMes& mes, int updates, int cells)
    {
        std::vector<std::string> out;
        for (int u = 0; u < updates; ++u) {
            // The row is taken after the step, so row 0 describes update 1.
            mes.Update();
            std::string row;
            for (int i = 0; i < cells; ++i)
                row += CellShown(mes, i) ? '#' : '.';
            out.push_back(row);
        }
        return out;
    }

    std::unique_ptr<cGMes> text = std::make_unique<cGMes>();
};

TEST_F(TextWindowTest, TwoCharactersAtOnceStandOnePitchApart)
{
    Set(*text, "あい");
    // SetText has already placed the cells, so a gap changed afterwards needs another Layout. The
    // pitch is then 25 + 2 = 27.
    text->columnGap = 2;
    text->Layout();
    EXPECT_EQ(text->cellCount, 2);
    EXPECT_EQ(text->visibleCount, 2);
    EXPECT_TRUE(text->IsComplete());
    ASSERT_TRUE(CellShown(*text, 0));
    ASSERT_TRUE(CellShown(*text, 1));
    EXPECT_FLOAT_EQ(CellX(*text, 0), 100.0f);
    EXPECT_FLOAT_EQ(CellY(*text, 0), 200.0f);
    EXPECT_FLOAT_EQ(CellX(*text, 1), 127.0f);
    EXPECT_FLOAT_EQ(CellY(*text, 1), 200.0f);
    EXPECT_EQ(Slot(text->cells[0].glyphLayer.spriteSlot).priority, 5000);
    EXPECT_EQ(Slot(text->cells[0].glyphLayer.spriteSlot).blendMode, kBlendAlpha);
}

// Cells are addressed by byte position: a single byte leaves its cell empty, a line break
// starts column 0 of the next line.
TEST_F(TextWindowTest, CellsByBytePositionAndLineBreaks)
{
    struct Case {
        const char* text;
        int cell; // of the last character
        float x, y;
        int cellCount;
        int glyphs;
    };
    // The cell is the character's first byte divided by two: in "abあ" that is byte 2, cell 1. Its
    // x is still 100, because single bytes use up cells but no columns. A new line stands 25 + 6 =
    // 31 lower.
    const Case cases[] = {
        { "あ\\nい", 2, 100.0f, 231.0f, 3, 2 },
        { "あ\nい", 1, 100.0f, 231.0f, 2, 2 }, // byte 10 counts one byte: い at bytes 3-4
        { "abあ", 1, 100.0f, 200.0f, 2, 1 },
        { "aあ", 0, 100.0f, 200.0f, 1, 1 },
        { "あa\nbい", 2, 100.0f, 231.0f, 3, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Set(*text, c.text);
        text->lineGap = 6;
        text->Layout();
        EXPECT_EQ(text->cellCount, c.cellCount);
        ASSERT_TRUE(text->cells[c.cell].HasGlyph());
        EXPECT_FLOAT_EQ(CellX(*text, c.cell), c.x);
        EXPECT_FLOAT_EQ(CellY(*text, c.cell), c.y);
        int glyphs = 0;
        // Looks at all cells, so a glyph made for a single byte or left over from the case before
        // would be counted too.
        for (const cGlyphCell& cell : text->cells)
            glyphs += cell.HasGlyph() ? 1 : 0;
        EXPECT_EQ(glyphs, c.glyphs);
    }
}

TEST_F(TextWindowTest, TypewriterRevealsACellEveryIntervalPlusOneFrames)
{
    // The empty cell 1 (the backslash and the "n") costs a step of its own.
    Set(*text, "あ\\nい", 25, 3);
    EXPECT_EQ(ShownCells(*text), 0);
    const std::vector<std::string> timeline = RevealTimeline(*text, 13, 3);
    // With an interval of 3 a step takes four updates: cell 0 appears in update 4, the empty cell
    // 1 uses up the step of update 8, and cell 2 appears in update 12.
    const std::vector<std::string> expected
        = { "...", "...", "...", "#..", "#..", "#..", "#..", "#..", "#..", "#..", "#..", "#.#", "#.#" };
    EXPECT_EQ(timeline, expected);
    EXPECT_TRUE(text->IsComplete());
}

TEST_F(TextWindowTest, RevealedGlyphsFadeInWhenAskedTo)
{
    Set(*text, "あい", 25, 1);
    text->fadeIn = 5;
    std::vector<int> alphas;
    for (int u = 0; u < 8; ++u) {
        text->Update();
        alphas.push_back(CellShown(*text, 0) ? text->cells[0].glyphLayer.alphaByte : -1);
    }
    // -1 stands for a hidden cell. The glyph appears in update 2 already at 255 / 5 = 51 and is
    // full in update 6.
    EXPECT_EQ(alphas, (std::vector<int> { -1, 51, 102, 153, 204, 255, 255, 255 }));
}

TEST_F(TextWindowTest, HideStopsTheTypewriterAndShowCompletesIt)
{
    Set(*text, "あいう", 25, 1);
    text->Update();
    text->Update();
    ASSERT_EQ(ShownCells(*text), 1);
    text->Hide();
    EXPECT_EQ(ShownCells(*text), 0);
    // At two updates a cell, ten would be enough to reveal all three cells if the typewriter still
    // ran.
    for (int u = 0; u < 10; ++u)
        text->Update();
    EXPECT_EQ(ShownCells(*text), 0);
    // The whole text counts as revealed after Hide, so Show has no reveal left to run and brings
    // every cell back at full alpha.
    EXPECT_EQ(text->visibleCount, 3);
    text->Show();
    EXPECT_EQ(ShownCells(*text), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Slot(text->cells[i].glyphLayer.spriteSlot).alpha, 255);
    // A text laid out while hidden stays hidden.
    text->Hide();
    // Being hidden belongs to the window and not to its text, so a new text with interval 0 does
    // not appear either.
    Set(*text, "えお");
    EXPECT_EQ(ShownCells(*text), 0);
}

TEST_F(TextWindowTest, AtlasGlyphsCutTheirCellAtTheAtlasSizeAndKeepTheWindowPitch)
{
    struct Case {
        int size;
        int glyphSize;
        float secondX;
    };
    const int row = FindGlyphRow("６");
    // The texture coordinates below hold for this row alone, so the test stops here if the table
    // changes.
    ASSERT_EQ(row, 1000);
    // Size 19 has an atlas of its own; 16, 22 and 25 use the one of 25. The pitch still follows
    // the size asked for, so at 16 the 25-pixel glyphs stand 16 apart and overlap by 9.
    for (const Case& c : { Case { 19, 19, 119.0f }, Case { 16, 25, 116.0f }, Case { 25, 25, 125.0f },
             Case { 22, 25, 122.0f } }) {
        SCOPED_TRACE(c.size);
        Set(*text, "６６", c.size);
        TextureHandle* atlas = Atlas(c.glyphSize);
        ASSERT_NE(atlas, nullptr);
        const cGlyphCell& cell = text->cells[1];
        EXPECT_EQ(cell.glyph, atlas);
        // Marks the texture as shared: the cell refers to the atlas and must not free it as its
        // own.
        EXPECT_TRUE(cell.notOwned);
        EXPECT_EQ(cell.glyphLayer.textureSlot, atlas->slot);
        EXPECT_EQ(Slot(cell.glyphLayer.spriteSlot).width, static_cast<float>(c.glyphSize));
        EXPECT_FLOAT_EQ(CellX(*text, 1), c.secondX);
        const float w = static_cast<float>(atlas->width);
        const float h = static_cast<float>(atlas->height);
        const float s = static_cast<float>(c.glyphSize);
        const std::vector<float> uv = CellUv(*text, 1);
        EXPECT_FLOAT_EQ(uv[0], 46 * s / w);
        EXPECT_FLOAT_EQ(uv[1], 15 * s / h);
        EXPECT_FLOAT_EQ(uv[2], 47 * s / w);
        EXPECT_FLOAT_EQ(uv[3], 16 * s / h);
        EXPECT_EQ(text->size, c.size);
    }
}

TEST_F(TextWindowTest, ACharacterMissingFromTheTableShowsRowZero)
{
    // The lookup reports -1, which must not reach the coordinates; the window falls back to row 0,
    // the top left cell of the atlas.
    ASSERT_EQ(FindGlyphRow("鬱"), -1);
    Set(*text, "鬱");
    ASSERT_TRUE(text->cells[0].HasGlyph());
    const float s = 25.0f;
    const std::vector<float> uv = CellUv(*text, 0);
    EXPECT_EQ(uv, (std::vector<float> { 0.0f, 0.0f, s / Atlas(25)->width, s / Atlas(25)->height }));
}

// A lead byte whose trail byte is the terminator ends the text; nothing past the string is
// read (the string here is exactly as long as it needs to be).
TEST_F(TextWindowTest, ALoneLeadByteAtTheEndEndsTheText)
{
    const std::string source = std::string("あい") + '\x82';
    // One byte more than size(), for the terminator; the buffer ends right behind it.
    std::unique_ptr<char[]> exact(new char[source.size() + 1]);
    std::memcpy(exact.get(), source.c_str(), source.size() + 1);
    text->SetText(exact.get(), 0.0f, 0.0f, 10, 25, 0, kWhite, 0, 0);
    // The lone lead byte gets no cell and is left out of the stored copy.
    EXPECT_EQ(text->cellCount, 2);
    EXPECT_STREQ(text->text, "あい");
}

TEST_F(TextWindowTest, LongTextsAreCutAfter199Bytes)
{
    struct Case {
        std::string text;
        int cellCount;
        size_t copied;
    };
    // Comes to 240 bytes, well past the limit.
    std::string kana;
    for (int i = 0; i < 120; ++i)
        kana += "あ";
    // A character starting at byte 198 still takes byte 199.
    for (const Case& c : { Case { kana, 100, 200 }, Case { "a" + kana, 99, 199 } }) {
        SCOPED_TRACE(c.copied);
        Set(*text, c.text);
        // Plain kana start at even bytes: the last one begins at 198 and fills 199, giving 200
        // bytes and 100 cells. With "a" in front they start at odd bytes: the one at 197 still
        // fits, the next would begin at 199 and is cut, leaving 199 bytes and 99 cells.
        EXPECT_EQ(text->cellCount, c.cellCount);
        EXPECT_EQ(std::strlen(text->text), c.copied);
        EXPECT_EQ(ShownCells(*text), c.cellCount);
    }
}

TEST_F(TextWindowTest, AWindowCanLayOutItsOwnTextAgain)
{
    Set(*text, "かきく");
    // The source is the window's own buffer, so SetText must not clear or overwrite it before the
    // string has been read.
    text->SetText(text->text, 0.0f, 0.0f, 10, 25, 0, kWhite, 0, 0);
    EXPECT_STREQ(text->text, "かきく");
    EXPECT_EQ(text->cellCount, 3);
    EXPECT_EQ(ShownCells(*text), 3);
}

TEST_F(TextWindowTest, ANewTextReleasesTheOldGlyphs)
{
    Set(*text, "あいうえお");
    const int atlasSlot = Atlas(25)->slot;
    // Each cell with a glyph counts as one use of the atlas, hence 5 here and 1 after the shorter
    // text.
    EXPECT_EQ(UseCount(atlasSlot), 5);
    Set(*text, "か");
    EXPECT_EQ(UseCount(atlasSlot), 1);
    EXPECT_FALSE(text->cells[1].HasGlyph());
    text.reset();
    EXPECT_EQ(UseCount(atlasSlot), 0);
    EXPECT_NE(GetTextureManager().Find("font/font25.png"), nullptr) << "the atlas stays loaded";
}

TEST_F(TextWindowTest, NothingIsLaidOutWithoutAGraphicsDevice)
{
    gpu::Device* device = gm().device;
    gm().device = nullptr;
    Set(*text, "あい");
    // Put back before the checks, because the rest of the fixture works with this device.
    gm().device = device;
    EXPECT_EQ(text->cellCount, 0);
    EXPECT_FALSE(text->cells[0].HasGlyph());
}

// The font-drawn window: one glyph texture per character, shared whatever size is asked.
class FontTextWindowTest : public uitest::WindowFixture {
protected:
    void TearDown() override
    {
        first.reset();
        second.reset();
        WindowFixture::TearDown();
    }

    std::unique_ptr<cHMes> first = std::make_unique<cHMes>();
    std::unique_ptr<cHMes> second = std::make_unique<cHMes>();
};

TEST_F(FontTextWindowTest, AGlyphIsDrawnOnceAndReusedAtItsFirstSize)
{
    first->SetText("あ", 0.0f, 0.0f, 10, 22, 0, kWhite, 0, 0);
    TextureHandle* glyph = first->cells[0].glyph;
    ASSERT_NE(glyph, nullptr);
    // The texture is stored under the character itself. The size is not part of the name, so the
    // second window, asking for 25, finds this one and draws it 22 wide.
    EXPECT_STREQ(glyph->name, "あ");
    EXPECT_EQ(glyph->height, 22);
    // Unlike an atlas glyph, this texture is owned by its users, and a cell has to release it.
    EXPECT_FALSE(first->cells[0].notOwned);
    second->SetText("あ", 0.0f, 0.0f, 10, 25, 0, kWhite, 1, 0);
    EXPECT_EQ(second->cells[0].glyph, glyph);
    EXPECT_EQ(Slot(second->cells[0].glyphLayer.spriteSlot).width, 22.0f);
    // Freed only when the last window lets it go.
    first.reset();
    EXPECT_NE(GetTextureManager().Find("あ"), nullptr);
    second.reset();
    EXPECT_EQ(GetTextureManager().Find("あ"), nullptr);
}

TEST_F(FontTextWindowTest, ShadowsAreLargerOneBelowAndTakeTheShadowColour)
{
    first->SetText("漢", 50.0f, 60.0f, 300, 25, 0, kWhite, 0, 1);
    first->shadowColor = 0xFF000000u;
    // The colour was set after SetText, so the layout must run again to bring it into the shadow's
    // vertices.
    first->Layout();
    const cGlyphCell& cell = first->cells[0];
    ASSERT_TRUE(cell.shadowLayer.HasSprite());
    const SpriteSlot& shadow = Slot(cell.shadowLayer.spriteSlot);
    // The glyph's own priority less one, 300 - 1, which keeps the shadow behind it.
    EXPECT_EQ(shadow.priority, 299);
    EXPECT_EQ(shadow.shown, 1);
    EXPECT_FLOAT_EQ(shadow.scaleMatrix.m[0][0], 1.1f);
    EXPECT_EQ(shadow.quad()->vertices[0].color, 0xFF000000u);
    EXPECT_FLOAT_EQ(SlotX(cell.shadowLayer.spriteSlot), 50.0f);
    // The shadow is the glyph's texture drawn a second time, scaled and recoloured; no texture of
    // its own is made.
    EXPECT_EQ(cell.shadowLayer.textureSlot, cell.glyphLayer.textureSlot);
}

TEST_F(FontTextWindowTest, AFullWidthSpaceLeavesItsCellEmpty)
{
    // The space is a two-byte character at bytes 2 and 3, so it keeps cell 1 and counts in
    // cellCount, but no glyph texture is made for it.
    first->SetText("あ　い", 0.0f, 0.0f, 10, 25, 0, kWhite, 0, 0);
    EXPECT_TRUE(first->cells[0].HasGlyph());
    EXPECT_FALSE(first->cells[1].HasGlyph());
    EXPECT_EQ(first->cells[1].glyph, nullptr);
    EXPECT_TRUE(first->cells[2].HasGlyph());
    EXPECT_EQ(first->cellCount, 3);
}

} // namespace
