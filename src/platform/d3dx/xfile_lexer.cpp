#include "platform/d3dx/xfile_lexer.h"

#include <cstring>

namespace dx::xfile {

namespace {

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == '.' || c >= 0x80;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Lexer::Lexer(const char* data, size_t size, int firstLine)
    : data_(data)
    , size_(size)
    , line_(firstLine)
{
}

const Token& Lexer::Peek()
{
    if (!peeked_) {
        peek_ = Next();
        peeked_ = true;
    }
    return peek_;
}

Token Lexer::Next()
{
    if (peeked_) {
        peeked_ = false;
        return peek_;
    }
    SkipSpaceAndComments();
    if (pos_ >= size_)
        return Make(TokenKind::End, pos_, pos_);
    unsigned char c = static_cast<unsigned char>(data_[pos_]);
    switch (c) {
    case '{':
        return Make(TokenKind::OpenBrace, pos_, ++pos_);
    case '}':
        return Make(TokenKind::CloseBrace, pos_, ++pos_);
    case '[':
        return Make(TokenKind::OpenBracket, pos_, ++pos_);
    case ']':
        return Make(TokenKind::CloseBracket, pos_, ++pos_);
    case ';':
    case ',':
        return Make(TokenKind::Separator, pos_, ++pos_);
    case '"':
        return LexString();
    case '<':
        return LexGuid();
    default:
        break;
    }
    bool signedNumber = (c == '-' || c == '+') && pos_ + 1 < size_
        && (IsDigit(static_cast<unsigned char>(data_[pos_ + 1])) || data_[pos_ + 1] == '.');
    bool dotNumber = c == '.' && pos_ + 1 < size_ && IsDigit(static_cast<unsigned char>(data_[pos_ + 1]));
    if (IsDigit(c) || signedNumber || dotNumber)
        return LexNumber();
    if (c == '.')
        return Make(TokenKind::Dot, pos_, ++pos_);
    if (IsNameByte(c))
        return LexName();
    return Make(TokenKind::Invalid, pos_, ++pos_);
}

void Lexer::SkipSpaceAndComments()
{
    while (pos_ < size_) {
        char c = data_[pos_];
        bool comment = c == '#' || (c == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/');
        if (comment) {
            while (pos_ < size_ && data_[pos_] != '\n')
                ++pos_;
            continue;
        }
        if (c == '\n')
            ++line_;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
            return;
        ++pos_;
    }
}

Token Lexer::LexName()
{
    size_t start = pos_;
    while (pos_ < size_) {
        unsigned char c = static_cast<unsigned char>(data_[pos_]);
        if (IsLeadByte(c)) {
            if (pos_ + 1 >= size_ || data_[pos_ + 1] == '\0')
                return Make(TokenKind::Invalid, start, size_);
            pos_ += 2;
            continue;
        }
        if (!IsNameByte(c))
            break;
        ++pos_;
    }
    return Make(TokenKind::Name, start, pos_);
}

Token Lexer::LexNumber()
{
    size_t start = pos_;
    if (data_[pos_] == '-' || data_[pos_] == '+')
        ++pos_;
    while (pos_ < size_) {
        char c = data_[pos_];
        bool exponentSign = (c == '-' || c == '+') && (data_[pos_ - 1] == 'e' || data_[pos_ - 1] == 'E');
        if (!IsDigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' && !exponentSign)
            break;
        ++pos_;
    }
    return Make(TokenKind::Number, start, pos_);
}

Token Lexer::LexString()
{
    size_t start = ++pos_;
    while (pos_ < size_) {
        unsigned char c = static_cast<unsigned char>(data_[pos_]);
        if (c == '"') {
            Token t = Make(TokenKind::String, start, pos_);
            ++pos_;
            return t;
        }
        if (c == '\0' || c == '\n')
            break;
        if (IsLeadByte(c)) {
            if (pos_ + 1 >= size_ || data_[pos_ + 1] == '\0')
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
    size_t start = pos_++;
    while (pos_ < size_ && data_[pos_] != '>' && data_[pos_] != '\n')
        ++pos_;
    if (pos_ >= size_ || data_[pos_] != '>')
        return Make(TokenKind::Invalid, start, pos_);
    ++pos_;
    return Make(TokenKind::Guid, start, pos_);
}

Token Lexer::Make(TokenKind kind, size_t start, size_t end) const
{
    Token t;
    t.kind = kind;
    t.text = std::string_view(data_ + start, end - start);
    t.line = line_;
    return t;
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
