/*
 * Classifies Shift-JIS bytes with a small state machine and builds replacing, cutting and slash
 * conversion on it. What a byte means depends on the bytes before it, so these walks start at the
 * beginning of the text and carry the previous kind forward. Number formatting stands apart and
 * uses only the two-byte width of a full-width digit.
 */
#include "core/text_utils.h"

#include <cstring>
#include <string>

namespace {

constexpr char kFullWidthDigits[10][8] = { "０", "１", "２", "３", "４", "５", "６", "７", "８", "９" };

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// A byte refused as a trail is below 0x40, equal to 0x7F or above 0xFC, and none of those can
// lead, so it is single without a second test. The bytes 0x83 0x5C 0x5C give lead, trail, single.
int NextKind(int previous, unsigned char c)
{
    if (previous == kSjisLead)
        return IsTrailByte(c) ? kSjisTrail : kSjisSingle;
    return IsLeadByte(c) ? kSjisLead : kSjisSingle;
}

// The longest prefix of `text` of at most `limit` bytes that ends on a character boundary.
std::size_t CutAtCharacter(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    int kind = kSjisSingle;
    std::size_t characterStart = 0;
    // Includes the byte at `limit`, the first one to be dropped, to learn whether a cut there
    // splits a character. For two double-byte characters and limit 3, byte 3 is a trail, so the
    // cut falls back to 2.
    for (std::size_t i = 0; i <= limit; ++i) {
        kind = NextKind(kind, static_cast<unsigned char>(text[i]));
        if (kind != kSjisTrail)
            characterStart = i;
    }
    return characterStart;
}

} // namespace

std::int32_t CountDigits(std::int32_t value)
{
    std::int32_t digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

void FormatFullWidthNumber(char* out, std::int32_t value)
{
    const std::int32_t shown = value < 0 ? 0 : value;
    const std::int32_t digits = CountDigits(shown);
    std::int32_t rest = shown;
    // Fills from the last digit back: 42 puts "２" at byte 2, then "４" at byte 0, and the NUL goes
    // to byte 4. Ten digits at most explain the 21-byte buffer.
    for (std::int32_t i = digits - 1; i >= 0; --i, rest /= 10)
        std::memcpy(out + 2 * i, kFullWidthDigits[rest % 10], 2);
    out[2 * digits] = '\0';
}

char* ReplaceAll(char* text, std::size_t capacity, const char* find, const char* repl)
{
    const std::size_t findLength = std::strlen(find);
    if (capacity == 0 || findLength == 0)
        return text;
    // Works from a copy, since the result is written back over `text`; the length is bounded in
    // case no NUL lies within the capacity.
    const std::string source(text, strnlen(text, capacity - 1));
    std::string result;
    std::size_t from = 0; // bytes of the source taken into the result
    int kind = kSjisSingle;
    for (std::size_t at = 0; at < source.size(); ++at) {
        // Advances even inside a match already taken, so that the kind is right for the first byte
        // after it.
        kind = NextKind(kind, static_cast<unsigned char>(source[at]));
        if (at < from || kind == kSjisTrail || source.compare(at, findLength, find) != 0)
            continue;
        result.append(source, from, at - from).append(repl);
        from = at + findLength;
    }
    result.append(source, from, std::string::npos);
    const std::size_t kept = CutAtCharacter(result, capacity - 1);
    std::memcpy(text, result.data(), kept);
    text[kept] = '\0';
    return text;
}

int GetSjisByteKind(const char* text, std::int32_t pos)
{
    if (pos < 0)
        return kSjisSingle;
    int kind = kSjisSingle;
    // Must walk from the start: 0x5C, for one, can be a backslash or a trail byte.
    for (std::int32_t i = 0; i <= pos; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return kSjisSingle;
        kind = NextKind(kind, c);
    }
    return kind;
}

const char* GetFileNamePart(const char* path)
{
    // '/' (0x2F) is neither a lead nor a trail byte, so every '/' is a character of its own.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void ConvertBackslashesToSlashes(char* text)
{
    int kind = kSjisSingle;
    for (char* p = text; *p != '\0'; ++p) {
        kind = NextKind(kind, static_cast<unsigned char>(*p));
        if (kind == kSjisSingle && *p == '\\')
            *p = '/';
    }
}
