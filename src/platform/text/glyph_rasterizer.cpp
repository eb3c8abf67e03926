/*
 * Turns one CP932 character into a square A8R8G8B8 image. Render decodes the bytes to a code
 * point, takes the face from the cache in Impl, sizes it so that ascent plus descent fill the
 * requested height, and has FreeType draw it in grey before the copy. Each face has one glyph
 * slot, so a bitmap must be copied out before that face loads another glyph.
 */
#include "platform/text/glyph_rasterizer.h"

#include "platform/text/cp932.h"
#include "platform/text/font_face_map.h"
#include "platform/text/lead_byte.h"
#include "platform/text/utf8.h"

#include <cmath>
#include <cstdio>
#include <ft2build.h>
#include <map>
#include <string>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace plat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point of the first character of CP932 text; false for text without one or a
// byte sequence the code page does not map.
bool DecodeCharacter(std::string_view cp932, char32_t* out)
{
    if (cp932.empty() || cp932[0] == '\0')
        return false;
    size_t bytes = 1;
    if (IsCp932LeadByte(static_cast<unsigned char>(cp932[0]))) {
        if (cp932.size() < 2 || cp932[1] == '\0')
            return false;
        bytes = 2;
    }
    const std::string utf8 = Cp932ToUtf8(cp932.substr(0, bytes));
    size_t pos = 0;
    char32_t c = 0;
    // The conversion must give exactly one code point: 82 A0 becomes E3 81 82, read as U+3042 with
    // pos at 3, the whole string. Leftover bytes or a U+FFFD count as unmapped.
    if (!NextUtf8Char(utf8, &pos, &c) || c == kReplacement || pos != utf8.size())
        return false;
    *out = c;
    return true;
}

bool IsFullWidthSpace(std::string_view cp932)
{
    return cp932.size() >= 2 && cp932[0] == '\x81' && cp932[1] == '\x40';
}

// Rounds 0 to 255 to the nearest of levels 0 to 16: 7 gives (112 + 127) / 255 = 0, 8 gives 1, 128
// gives 8 and 255 gives 16.
int Quantise(unsigned char coverage)
{
    return (coverage * kCoverageLevels + 127) / 255;
}

// Level 8 gives alpha 127 and so 0x7FFFFFFF. Level 0 gives 0x00FFFFFF, not 0, so the black box
// stays distinct from the untouched texels around it.
uint32_t TexelOfLevel(int level)
{
    const uint32_t alpha = static_cast<uint32_t>(level * 255 / kCoverageLevels);
    return (alpha << 24) | 0x00FFFFFFu;
}

// Fonts are sized by cell height: the font's Windows ascent and descent together span the
// requested height.
struct CellScale {
    long ascentUnits = 0;
    long descentUnits = 0;
};

CellScale CellScaleOf(FT_Face face)
{
    CellScale scale;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        scale.ascentUnits = os2->usWinAscent;
        scale.descentUnits = os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
        scale.ascentUnits = face->ascender;
        scale.descentUnits = -face->descender;
    } else {
        scale.ascentUnits = face->units_per_EM;
    }
    return scale;
}

void CopyBlackBox(const FT_Bitmap& bitmap, int left, int top, GlyphImage* image)
{
    // Rows are widened to a multiple of 4 as in a Windows glyph bitmap, so a width of 13 writes 16
    // columns, the last 3 at level 0.
    const int rowBytes = (static_cast<int>(bitmap.width) + 3) & ~3;
    const int x0 = left;
    const int y0 = image->metrics.ascent - top;
    for (int r = 0; r < static_cast<int>(bitmap.rows); ++r) {
        const int y = y0 + r;
        if (y < 0 || y >= image->height)
            continue;
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        for (int c = 0; c < rowBytes; ++c) {
            const int x = x0 + c;
            if (x < 0 || x >= image->width)
                continue;
            const int level = c < static_cast<int>(bitmap.width) ? Quantise(row[c]) : 0;
            image->pixels[static_cast<size_t>(y) * image->width + x] = TexelOfLevel(level);
        }
    }
}

} // namespace

struct GlyphRasterizer::Impl {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces; // by face name; null when it could not be opened

    ~Impl()
    {
        // Faces go before the library, since FT_Done_FreeType frees the faces still open and the
        // pointers here would then dangle.
        for (auto& [name, face] : faces) {
            if (face)
                FT_Done_Face(face);
        }
        if (library)
            FT_Done_FreeType(library);
    }

    FT_Face FaceFor(std::string_view faceName)
    {
        // The name ends at the first NUL, so a padded and an unpadded form share one entry.
        const std::string key(faceName.substr(0, faceName.find('\0')));
        const auto found = faces.find(key);
        if (found != faces.end())
            return found->second;
        FT_Face face = nullptr;
        FontFace font;
        if (library && FindFontFace(key, &font)
            && FT_New_Face(library, font.file.c_str(), font.index, &face) != 0) {
            std::fprintf(stderr, "font: cannot open %s\n", font.file.c_str());
            face = nullptr;
        }
        // A failure is stored as null too, so a missing font is searched for and reported once per
        // name.
        faces.emplace(key, face);
        return face;
    }
};

GlyphRasterizer::GlyphRasterizer()
    : impl_(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&impl_->library) != 0) {
        std::fprintf(stderr, "font: FreeType cannot start\n");
        impl_->library = nullptr;
    }
}

GlyphRasterizer::~GlyphRasterizer() = default;

bool GlyphRasterizer::Render(
    std::string_view character, int height, std::string_view faceName, GlyphImage* out)
{
    if (IsFullWidthSpace(character) || height < 1 || height > kMaxGlyphHeight)
        return false;
    char32_t code = 0;
    if (!DecodeCharacter(character, &code))
        return false;
    FT_Face face = impl_->FaceFor(faceName);
    if (!face)
        return false;

    const CellScale cell = CellScaleOf(face);
    const double cellUnits = static_cast<double>(cell.ascentUnits + cell.descentUnits);
    // FreeType sizes by the em, here in 64ths of a pixel at 72 dpi. For height 40, 1000 units per
    // em and a cell of 1250 units it is 40 * 64 * 1000 / 1250 = 2048, or 32 pixels.
    const auto emHeight
        = static_cast<FT_F26Dot6>(std::lround(height * 64.0 * face->units_per_EM / cellUnits));
    if (FT_Set_Char_Size(face, 0, emHeight, 72, 72) != 0)
        return false;
    // Embedded bitmaps are skipped because they may be black and white, which the grey check below
    // refuses.
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0
        || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0))
        return false;

    GlyphImage image;
    image.width = height;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(height) * height, 0);
    image.metrics.cellHeight = height;
    image.metrics.ascent = static_cast<int>(std::lround(cell.ascentUnits * height / cellUnits));
    image.metrics.blackBoxX = static_cast<int>(bitmap.width);
    image.metrics.blackBoxY = static_cast<int>(bitmap.rows);
    image.metrics.originX = face->glyph->bitmap_left;
    image.metrics.originY = face->glyph->bitmap_top;
    CopyBlackBox(bitmap, image.metrics.originX, image.metrics.originY, &image);
    *out = std::move(image);
    return true;
}

} // namespace plat
