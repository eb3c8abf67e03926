#include "platform/text/font_face_map.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

struct FaceCase {
    const char* name; // the game's face name (CP932 in this build)
    const char* family;
};

// The game's 18 faces: gothic faces to the IPA gothics, mincho, textbook and brush faces
// to the IPA minchos, proportional ("P") faces to the proportional fonts.
const FaceCase kGameFaces[] = {
    { "ＭＳ Ｐゴシック", "IPAPGothic" },
    { "ＭＳ Ｐ明朝", "IPAPMincho" },
    { "ＤＦＰ特太ゴシック体", "IPAPGothic" },
    { "ＤＦ特太ゴシック体", "IPAGothic" },
    { "ＤＦＰPOP体", "IPAPGothic" },
    { "HGP教科書体", "IPAPMincho" },
    { "HGP行書体", "IPAPMincho" },
    { "HGP創英角ﾎﾟｯﾌﾟ体", "IPAPGothic" },
    { "HGS教科書体", "IPAPMincho" },
    { "HGS行書体", "IPAPMincho" },
    { "HG丸ｺﾞｼｯｸM-PRO", "IPAGothic" },
    { "HG教科書体", "IPAMincho" },
    { "HG行書体", "IPAMincho" },
    { "HG正楷書体-PRO", "IPAMincho" },
    { "ＭＳ ゴシック", "IPAGothic" },
    { "ＭＳ 明朝", "IPAMincho" },
    { "HGP創英角ｺﾞｼｯｸUB", "IPAPGothic" },
    { "ＤＦ樽ゴシック体Ｗ10", "IPAGothic" },
};

TEST(GlyphFaceMap, EveryGameFaceMapsToAnInstalledJapaneseFont)
{
    for (const FaceCase& c : kGameFaces) {
        plat::FontFace face;
        ASSERT_TRUE(plat::FindFontFace(c.name, &face)) << c.family;
        EXPECT_EQ(face.family, c.family);
        EXPECT_TRUE(std::filesystem::exists(face.file)) << face.file;
    }
}

TEST(GlyphFaceMap, NamesAreReadAsTheGamesFixedBuffers)
{
    // A 32-byte buffer with NUL padding, as the face table holds it.
    char buffer[32] = {};
    std::strcpy(buffer, "ＭＳ 明朝");
    plat::FontFace face;
    ASSERT_TRUE(plat::FindFontFace(std::string_view(buffer, sizeof buffer), &face));
    EXPECT_EQ(face.family, "IPAMincho");
}

TEST(GlyphFaceMap, UnknownFacesGetTheFixedPitchGothic)
{
    for (const char* name : { "Arial", "", "ＭＳ ゴシック体" }) {
        plat::FontFace face;
        ASSERT_TRUE(plat::FindFontFace(name, &face)) << name;
        EXPECT_EQ(face.family, "IPAGothic") << name;
    }
}

} // namespace
