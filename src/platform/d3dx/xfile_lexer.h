#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dx::xfile {

enum class TokenKind {
    End,
    Name,
    Number,
    String,
    Guid,
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Separator, // ';' or ','
    Dot,
    Invalid,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text; // the bytes of the token; a string's bytes without its quotes
    int line = 0;
};

// A number token of the plain form: an optional '-', then digits with at most one point, 19
// digits at most. Its value is mantissa x 10^exponent.
struct PlainNumber {
    Token token;
    bool negative = false;
    bool point = false;
    uint64_t mantissa = 0; // the digits, the point left out
    int exponent = 0; // minus the count of digits after the point
};

enum ByteClass : uint8_t {
    kSpace = 1,
    kSeparator = 2,
    kDigit = 4,
    kNameByte = 8,
    kLeadByte = 16,
    kNumberByte = 32, // digits, '.', 'e', 'E': bytes that continue a number token
};

constexpr std::array<uint8_t, 256> MakeByteClasses()
{
    std::array<uint8_t, 256> classes {};
    for (char c : { ' ', '\t', '\r', '\n', '\f', '\v' })
        classes[static_cast<unsigned char>(c)] |= kSpace;
    classes[';'] |= kSeparator;
    classes[','] |= kSeparator;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= kDigit | kNameByte | kNumberByte;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] |= kNameByte;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= kNameByte;
    for (char c : { '_', '-', '.' })
        classes[static_cast<unsigned char>(c)] |= kNameByte;
    for (char c : { '.', 'e', 'E' })
        classes[static_cast<unsigned char>(c)] |= kNumberByte;
    for (int c = 0x80; c <= 0xFF; ++c)
        classes[c] |= kNameByte;
    for (int c = 0x81; c <= 0x9F; ++c)
        classes[c] |= kLeadByte;
    for (int c = 0xE0; c <= 0xFC; ++c)
        classes[c] |= kLeadByte;
    return classes;
}

inline constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

inline uint8_t ClassOf(char c)
{
    return kByteClasses[static_cast<unsigned char>(c)];
}

// Splits the body of a text X file (after its 16-byte header) into tokens in one pass, each
// a view of the bytes. Never reads past the given bytes: an unterminated string or a
// double-byte lead byte at the very end gives an Invalid token. Names are byte strings;
// Shift-JIS pairs are kept whole, so a trail byte that looks like a brace never ends a name.
class Lexer {
public:
    Lexer(const char* data, size_t size, int firstLine = 1);

    Token Next();
    // The next token that is not a separator: the separators before it are skipped.
    Token NextAfterSeparators();
    // The number after any separators when it is plain (the parser's common case, kept inline):
    // true with it read; false with only the separators read, for Next to take the token.
    bool NextPlainNumber(PlainNumber* number);
    // Bytes not yet read: a bound for counts read from the file.
    size_t Remaining() const { return static_cast<size_t>(end_ - pos_); }

private:
    // Skips white space and comments, and separators when asked; counts the lines passed.
    void Skip(uint8_t skipped);
    Token LexToken();
    Token LexName();
    Token LexNumber();
    Token LexString();
    Token LexGuid();
    // A token of the one byte at the cursor.
    Token Single(TokenKind kind);
    Token Make(TokenKind kind, const char* start, const char* end) const;

    const char* pos_;
    const char* end_;
    int line_;
};

// The file must start with "xof 0302" or "xof 0303", format "txt ", float size "0032" or "0064".
// On failure returns false with a reason.
bool CheckTextHeader(const char* data, size_t size, std::string* error);

inline constexpr size_t kHeaderSize = 16;

inline void Lexer::Skip(uint8_t skipped)
{
    const char* p = pos_;
    int line = line_;
    for (;;) {
        while (p < end_ && (ClassOf(*p) & skipped)) {
            line += *p == '\n';
            ++p;
        }
        const bool comment = p < end_ && (*p == '#' || (*p == '/' && p + 1 < end_ && p[1] == '/'));
        if (!comment)
            break;
        const void* newline = std::memchr(p, '\n', static_cast<size_t>(end_ - p));
        p = newline ? static_cast<const char*>(newline) : end_;
    }
    pos_ = p;
    line_ = line;
}

// Reads the run of digits at p into *mantissa (mantissa x 10 + digit each); returns its end.
inline const char* ReadDigits(const char* p, const char* end, uint64_t* mantissa)
{
    uint64_t m = *mantissa;
    for (; p < end && (ClassOf(*p) & kDigit); ++p)
        m = m * 10 + static_cast<uint64_t>(*p - '0');
    *mantissa = m;
    return p;
}

[[gnu::always_inline]] inline bool Lexer::NextPlainNumber(PlainNumber* number)
{
    Skip(kSpace | kSeparator);
    const char* p = pos_;
    const bool negative = p < end_ && *p == '-';
    p += negative;
    const char* digits = p;
    uint64_t mantissa = 0;
    p = ReadDigits(p, end_, &mantissa);
    int exponent = 0;
    const bool point = p < end_ && *p == '.';
    if (point) {
        const char* fraction = ++p;
        p = ReadDigits(p, end_, &mantissa);
        exponent = -static_cast<int>(p - fraction);
    }
    const ptrdiff_t count = p - digits - point;
    if (count == 0 || count > 19 || (p < end_ && (ClassOf(*p) & kNumberByte)))
        return false;
    const char* start = pos_;
    pos_ = p;
    number->token = Make(TokenKind::Number, start, p);
    number->negative = negative;
    number->point = point;
    number->mantissa = mantissa;
    number->exponent = exponent;
    return true;
}

inline Token Lexer::Make(TokenKind kind, const char* start, const char* end) const
{
    return Token { kind, std::string_view(start, static_cast<size_t>(end - start)), line_ };
}

} // namespace dx::xfile
