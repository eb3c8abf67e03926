/*
 * Decodes UTF-8 one character a call: the lead byte gives the length and the smallest value that
 * length may hold, and each continuation byte adds six bits.
 */
#include "platform/text/utf8.h"

namespace plat {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

bool NextUtf8Char(std::string_view text, size_t* pos, char32_t* out)
{
    if (*pos >= text.size())
        return false;
    const auto lead = static_cast<unsigned char>(text[*pos]);
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        length = 1;
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    bool valid = length > 0 && *pos + length <= text.size();
    for (int i = 1; valid && i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[*pos + i]);
        valid = IsContinuation(b);
        // For E3 81 82, c runs 3, 0xC1, 0x3042.
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms such as C0 80; the other tests refuse surrogates and
    // values past U+10FFFF.
    valid = valid && c >= minimum && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!valid) {
        *out = kReplacement;
        *pos += 1;
        return true;
    }
    *out = c;
    *pos += length;
    return true;
}

} // namespace plat
