#include "platform/d3dx/xfile_lexer.h"

#include <array>
#include <cstring>

namespace dx::xfile {

namespace {

enum ByteClass : uint8_t {
    kSpace = 1,
    kSeparator = 2,
    kDigit = 4,
    kNameByte = 8,
    kLeadByte = 16,
    kNumberByte = 32, // digits, '.', 'e', 'E'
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

constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

uint8_t ClassOf(char c)
{
    return kByteClasses[static_cast<unsigned char>(c)];
}

} // namespace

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

void Lexer::Skip(uint8_t skipped)
{
    for (;;) {
        while (pos_ < end_ && (ClassOf(*pos_) & skipped)) {
            line_ += *pos_ == '\n';
            ++pos_;
        }
        if (pos_ >= end_)
            return;
        const bool comment = *pos_ == '#' || (*pos_ == '/' && pos_ + 1 < end_ && pos_[1] == '/');
        if (!comment)
            return;
        const void* newline = std::memchr(pos_, '\n', static_cast<size_t>(end_ - pos_));
        pos_ = newline ? static_cast<const char*>(newline) : end_;
    }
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
    while (pos_ < end_) {
        const uint8_t cls = ClassOf(*pos_);
        if (cls & kLeadByte) {
            if (pos_ + 1 >= end_ || pos_[1] == '\0')
                return Make(TokenKind::Invalid, start, end_);
            pos_ += 2;
            continue;
        }
        if (!(cls & kNameByte))
            break;
        ++pos_;
    }
    return Make(TokenKind::Name, start, pos_);
}

Token Lexer::LexNumber()
{
    const char* start = pos_;
    if (*pos_ == '-' || *pos_ == '+')
        ++pos_;
    while (pos_ < end_) {
        const char c = *pos_;
        const bool exponentSign = (c == '-' || c == '+') && (pos_[-1] == 'e' || pos_[-1] == 'E');
        if (!(ClassOf(c) & kNumberByte) && !exponentSign)
            break;
        ++pos_;
    }
    return Make(TokenKind::Number, start, pos_);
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
        if (ClassOf(c) & kLeadByte) {
            if (pos_ + 1 >= end_ || pos_[1] == '\0')
                break;
            pos_ += 2;
            continue;
        }
        ++pos_;
    }
    return Make(TokenKind::Invalid, start - 1, pos_);
}

Token Lexer::LexGuid()
{
    const char* start = pos_++;
    while (pos_ < end_ && *pos_ != '>' && *pos_ != '\n')
        ++pos_;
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

Token Lexer::Make(TokenKind kind, const char* start, const char* end) const
{
    return Token { kind, std::string_view(start, static_cast<size_t>(end - start)), line_ };
}

bool CheckTextHeader(const char* data, size_t size, std::string* error)
{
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
