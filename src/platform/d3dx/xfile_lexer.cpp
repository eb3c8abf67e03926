/*
 * Cuts the text of an X file into tokens, one per call. Next and NextAfterSeparators differ only
 * in what they skip first; LexToken then picks the kind from the first bytes, and the method for
 * that kind finds the token's end and moves pos_. Malformed input comes back as an Invalid token,
 * so callers have to check the kind. CheckTextHeader works on the raw bytes and needs no lexer.
 */
#include "platform/d3dx/xfile_lexer.h"

#include <cstring>

namespace dx::xfile {

Lexer::Lexer(const char* data, size_t size, int firstLine)
    : pos_(data)
    , end_(data + size)
    , line_(firstLine)
{
}

Token Lexer::Next()
{
    Skip(kSpace);
    return LexToken();
}

Token Lexer::NextAfterSeparators()
{
    Skip(kSpace | kSeparator);
    return LexToken();
}

Token Lexer::LexToken()
{
    if (pos_ >= end_)
        return Make(TokenKind::End, pos_, pos_);
    const char c = *pos_;
    switch (c) {
    case '{':
        return Single(TokenKind::OpenBrace);
    case '}':
        return Single(TokenKind::CloseBrace);
    case '[':
        return Single(TokenKind::OpenBracket);
    case ']':
        return Single(TokenKind::CloseBracket);
    case ';':
    case ',':
        return Single(TokenKind::Separator);
    case '"':
        return LexString();
    case '<':
        return LexGuid();
    default:
        break;
    }
    const bool hasNext = pos_ + 1 < end_;
    // A sign starts a number only before a digit or a point, and a point only before a digit: -.5
    // begins one number, while three points in a row are three Dot tokens.
    const bool signedNumber
        = (c == '-' || c == '+') && hasNext && ((ClassOf(pos_[1]) & kDigit) || pos_[1] == '.');
    const bool dotNumber = c == '.' && hasNext && (ClassOf(pos_[1]) & kDigit);
    if ((ClassOf(c) & kDigit) || signedNumber || dotNumber)
        return LexNumber();
    if (c == '.')
        return Single(TokenKind::Dot);
    if (ClassOf(c) & kNameByte)
        return LexName();
    return Single(TokenKind::Invalid);
}

Token Lexer::LexName()
{
    const char* start = pos_;
    const char* p = start;
    while (p < end_) {
        const uint8_t cls = ClassOf(*p);
        if (cls & kLeadByte) {
            // A lead byte without a second byte makes the name invalid. pos_ stays on that byte,
            // so a caller should stop at this token.
            if (p + 1 >= end_ || p[1] == '\0') {
                pos_ = p;
                return Make(TokenKind::Invalid, start, end_);
            }
            p += 2;
            continue;
        }
        if (!(cls & kNameByte))
            break;
        ++p;
    }
    pos_ = p;
    return Make(TokenKind::Name, start, p);
}

Token Lexer::LexNumber()
{
    const char* start = pos_;
    const char* p = start;
    if (*p == '-' || *p == '+')
        ++p;
    while (p < end_) {
        const char c = *p;
        // A sign further on belongs to the number when it follows an e, as in 1e-5. p[-1] stays
        // within the token, because a leading sign was passed above and the first byte is
        // otherwise a digit or a point.
        const bool exponentSign = (c == '-' || c == '+') && (p[-1] == 'e' || p[-1] == 'E');
        if (!(ClassOf(c) & kNumberByte) && !exponentSign)
            break;
        ++p;
    }
    pos_ = p;
    return Make(TokenKind::Number, start, p);
}

Token Lexer::LexString()
{
    const char* start = ++pos_;
    while (pos_ < end_) {
        const char c = *pos_;
        if (c == '"') {
            Token t = Make(TokenKind::String, start, pos_);
            ++pos_;
            return t;
        }
        if (c == '\0' || c == '\n')
            break;
        // The second byte of a pair is skipped without being compared with the closing quote.
        if (ClassOf(c) & kLeadByte) {
            if (pos_ + 1 >= end_ || pos_[1] == '\0')
                break;
            pos_ += 2;
            continue;
        }
        ++pos_;
    }
    // Starts at the opening quote, whereas the token of a complete string leaves both quotes out.
    return Make(TokenKind::Invalid, start - 1, pos_);
}

Token Lexer::LexGuid()
{
    const char* start = pos_++;
    while (pos_ < end_ && *pos_ != '>' && *pos_ != '\n')
        ++pos_;
    // A GUID has to close on the line it opened on. Its token keeps both brackets, and the text
    // between them is not checked here.
    if (pos_ >= end_ || *pos_ != '>')
        return Make(TokenKind::Invalid, start, pos_);
    ++pos_;
    return Make(TokenKind::Guid, start, pos_);
}

Token Lexer::Single(TokenKind kind)
{
    const char* start = pos_++;
    return Make(kind, start, pos_);
}

bool CheckTextHeader(const char* data, size_t size, std::string* error)
{
    // The size is tested first because the comparisons read fixed offsets up to byte 15. A header
    // that passes is "xof 0303txt 0032".
    if (size < kHeaderSize || std::memcmp(data, "xof ", 4) != 0) {
        *error = "not an X file (no \"xof \" header)";
        return false;
    }
    if (std::memcmp(data + 4, "0302", 4) != 0 && std::memcmp(data + 4, "0303", 4) != 0) {
        *error = "unsupported X file version " + std::string(data + 4, 4);
        return false;
    }
    if (std::memcmp(data + 8, "txt ", 4) != 0) {
        *error = "only the text X format is supported (format \"" + std::string(data + 8, 4) + "\")";
        return false;
    }
    if (std::memcmp(data + 12, "0032", 4) != 0 && std::memcmp(data + 12, "0064", 4) != 0) {
        *error = "bad float size " + std::string(data + 12, 4);
        return false;
    }
    return true;
}

} // namespace dx::xfile
