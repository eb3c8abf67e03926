#pragma once

#include <cstdint>

// One character of the glyph atlases "font/font19.png" and "font/font25.png": a CP932
// double-byte character and its cell, 64 cells to an atlas row. A glyph of size s covers
// the pixels (column * s, row * s) to ((column + 1) * s, (row + 1) * s) of its atlas.
struct GlyphEntry {
    char text[8]; // the two bytes of the character, then NUL
    std::int32_t column;
    std::int32_t row;
};
static_assert(sizeof(GlyphEntry) == 16);

constexpr int kGlyphTableRows = 3930;
constexpr int kGlyphAtlasColumns = 64;

// Rows in atlas order; generated from assets/font/charlist.txt together with the atlases.
extern const GlyphEntry kGlyphTable[kGlyphTableRows];

// The index of the row whose text equals the character's first two bytes, or -1.
int FindGlyphRow(const char* character);

// The GDI face names of the text windows, indexed by their font face setting.
constexpr int kFontFaceCount = 18;
constexpr int kFontFaceNameBytes = 32;
extern const char kFontFaceNames[kFontFaceCount][kFontFaceNameBytes];
