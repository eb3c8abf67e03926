/*
 * Converts single characters between UTF-8 and CP932, accepting a result only if converting it
 * back gives the input again, and looks double-byte codes up in the glyph table.
 */
#include "text_encoding.h"

#include "content/glyph_table.h"
#include "platform/text/cp932.h"

#include <set>

namespace scriptc {

std::optional<std::string> CharacterToCp932(std::string_view utf8)
{
    std::string cp932 = plat::Utf8ToCp932(utf8);
    if (cp932.empty() || cp932.size() > 2 || plat::Cp932ToUtf8(cp932) != utf8)
        return std::nullopt;
    return cp932;
}

std::optional<std::string> CharacterToUtf8(std::string_view cp932)
{
    std::string utf8 = plat::Cp932ToUtf8(cp932);
    if (utf8.empty() || plat::Utf8ToCp932(utf8) != cp932)
        return std::nullopt;
    return utf8;
}

bool HasGlyph(std::string_view cp932)
{
    // Built on the first call and then kept; std::less<> lets count take the string_view without
    // making a string.
    static const std::set<std::string, std::less<>> glyphs = [] {
        std::set<std::string, std::less<>> all;
        for (const GlyphEntry& entry : kGlyphTable)
            all.insert(std::string(entry.text, 2));
        return all;
    }();
    return cp932.size() == 2 && glyphs.count(cp932) != 0;
}

} // namespace scriptc
