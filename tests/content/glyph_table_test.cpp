/*
 * Checks the compiled-in glyph table, its lookup FindGlyphRow and the list of font face names
 * against known values. The first two tests walk the whole table, one for the bytes of the
 * characters and one for their atlas cells; the later ones pin single rows and compare the lookup
 * with them. The literals here must be compiled to the same double-byte encoding as the table,
 * because they are compared byte for byte.
 */
#include "content/glyph_table.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

int CellOf(const GlyphEntry& e)
{
    // Row 7, column 57 gives 7 * 64 + 57 = 505 with 64 columns.
    return e.row * kGlyphAtlasColumns + e.column;
}

bool IsLeadByte(unsigned char b)
{
    // CP932 lead bytes come in two ranges; the bytes 0xA1 to 0xDF between them are single-byte
    // half-width katakana.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

TEST(GlyphTable, RowsHoldOneDoubleByteCharacterEachAndNoneTwice)
{
    std::set<std::string> seen;
    for (int i = 0; i < kGlyphTableRows; ++i) {
        const GlyphEntry& e = kGlyphTable[i];
        EXPECT_TRUE(IsLeadByte(static_cast<unsigned char>(e.text[0]))) << "row " << i;
        EXPECT_NE(e.text[1], '\0') << "row " << i;
        for (int b = 2; b < 8; ++b)
            EXPECT_EQ(e.text[b], '\0') << "row " << i << " byte " << b;
        // insert().second is false when the pair is already in the set, so a repeat is reported at
        // its second row.
        EXPECT_TRUE(seen.insert(std::string(e.text, 2)).second) << "row " << i << " repeats a character";
    }
    EXPECT_EQ(seen.size(), 3930u);
}

// Cells run row-major in table order; cells 506 to 511 stay empty, so row 506 opens
// atlas row 8.
TEST(GlyphTable, CellsFollowTheTableOrderWithTheGapAfterRow505)
{
    for (int i = 0; i < kGlyphTableRows; ++i) {
        const GlyphEntry& e = kGlyphTable[i];
        // The bounds come first because CellOf alone can't tell column 64 of row 0 from column 0
        // of row 1.
        ASSERT_GE(e.column, 0);
        ASSERT_LT(e.column, 64);
        ASSERT_GE(e.row, 0);
        ASSERT_LE(e.row, 61);
        EXPECT_EQ(CellOf(e), i < 506 ? i : i + 6) << "row " << i;
    }
}

TEST(GlyphTable, TellingRowsSitAtTheirCells)
{
    struct Telling {
        int index;
        const char* text;
        int column;
        int row;
    };
    const Telling rows[] = {
        { 0, "ク", 0, 0 },
        { 18, "一", 18, 0 },
        { 63, "俍", 63, 0 },
        { 64, "偀", 0, 1 },
        { 505, "：", 57, 7 },
        { 506, "；", 0, 8 },
        { 1000, "６", 46, 15 },
        { 3929, "腕", 31, 61 },
    };
    for (const Telling& t : rows) {
        const GlyphEntry& e = kGlyphTable[t.index];
        EXPECT_STREQ(e.text, t.text) << "row " << t.index;
        EXPECT_EQ(e.column, t.column) << "row " << t.index;
        EXPECT_EQ(e.row, t.row) << "row " << t.index;
        EXPECT_EQ(FindGlyphRow(t.text), t.index);
    }
}

TEST(GlyphTable, TheCharacterSetCoversTheGamesKindsOfText)
{
    const char* const samples[] = { "　", "ぁ", "ん", "ァ", "ヴ", "ヶ", "。", "「", "」", "？", "！", "ー",
        "～", "＋", "／", "０", "９", "Ａ", "Ｚ", "ａ", "ｚ", "亜", "腕", "楷" };
    for (const char* s : samples)
        EXPECT_GE(FindGlyphRow(s), 0) << s;
}

TEST(GlyphTable, LookupMissesGiveMinusOne)
{
    EXPECT_EQ(FindGlyphRow("鬱"), -1); // not in the set
    EXPECT_EQ(FindGlyphRow("A"), -1); // single bytes have no row
    // A lead byte with the terminator right behind it is no whole character.
    EXPECT_EQ(FindGlyphRow("\x83"), -1);
    EXPECT_EQ(FindGlyphRow(""), -1);
    EXPECT_EQ(FindGlyphRow(nullptr), -1);
    // Only the first character is looked up.
    EXPECT_EQ(FindGlyphRow("腕あ"), 3929);
}

TEST(FontFaceTable, HoldsTheEighteenFaceNamesNulTerminated)
{
    const char* const expected[kFontFaceCount] = { "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝", "ＤＦＰ特太ゴシック体",
        "ＤＦ特太ゴシック体", "ＤＦＰPOP体", "HGP教科書体", "HGP行書体", "HGP創英角ﾎﾟｯﾌﾟ体", "HGS教科書体",
        "HGS行書体", "HG丸ｺﾞｼｯｸM-PRO", "HG教科書体", "HG行書体", "HG正楷書体-PRO", "ＭＳ ゴシック",
        "ＭＳ 明朝", "HGP創英角ｺﾞｼｯｸUB", "ＤＦ樽ゴシック体Ｗ10" };
    for (int i = 0; i < kFontFaceCount; ++i) {
        EXPECT_STREQ(kFontFaceNames[i], expected[i]) << "face " << i;
        // The strict comparison leaves one byte of the field for the NUL.
        EXPECT_LT(std::strlen(kFontFaceNames[i]), static_cast<size_t>(kFontFaceNameBytes)) << "face " << i;
    }
}

} // namespace
