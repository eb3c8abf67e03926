#pragma once

#include <cstddef>
#include <cstdint>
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

} // namespace dx::xfile
