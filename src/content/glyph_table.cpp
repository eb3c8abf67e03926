/*
 * Finds a double-byte character's glyph row by a linear scan from row 0, and holds the font face
 * names.
 */
#include "content/glyph_table.h"

#include <cstring>

int FindGlyphRow(const char* character)
{
    // Stops at the first NUL, so an empty string's second byte is not read; a lone single-byte
    // character has no row.
    if (!character || character[0] == '\0' || character[1] == '\0')
        return -1;
    for (int i = 0; i < kGlyphTableRows; ++i) {
        if (kGlyphTable[i].text[0] == character[0] && kGlyphTable[i].text[1] == character[1])
            return i;
    }
    return -1;
}

const char kFontFaceNames[kFontFaceCount][kFontFaceNameBytes] = {
    "ＭＳ Ｐゴシック",
    "ＭＳ Ｐ明朝",
    "ＤＦＰ特太ゴシック体",
    "ＤＦ特太ゴシック体",
    "ＤＦＰPOP体",
    "HGP教科書体",
    "HGP行書体",
    "HGP創英角ﾎﾟｯﾌﾟ体",
    "HGS教科書体",
    "HGS行書体",
    "HG丸ｺﾞｼｯｸM-PRO",
    "HG教科書体",
    "HG行書体",
    "HG正楷書体-PRO",
    "ＭＳ ゴシック",
    "ＭＳ 明朝",
    "HGP創英角ｺﾞｼｯｸUB",
    "ＤＦ樽ゴシック体Ｗ10",
};
