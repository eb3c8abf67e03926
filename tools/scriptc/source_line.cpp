/*
 * Cuts a source line into tokens in one pass from left to right, and turns byte offsets into
 * columns for messages. The tokens are views into the line, so its storage must outlive them.
 */
#include "source_line.h"

namespace scriptc {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Each of these has its own branch in SplitLine, so the sign that ends a word is read next: a[b]
// gives a, [, b and ].
bool EndsWord(char c)
{
    return IsBlank(c) || c == '"' || c == ';' || c == '[' || c == ']';
}

// The offset of the closing quote of the string that opens at `open`, or npos.
std::size_t ClosingQuote(std::string_view line, std::size_t open)
{
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        // A backslash takes the next character with it, so \" does not close the string.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

} // namespace

bool SplitLine(std::string_view line, std::vector<Token>* tokens, std::size_t* badOffset)
{
    tokens->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '[' || c == ']') {
            tokens->push_back({ c == '[' ? Token::kOpen : Token::kClose, line.substr(i, 1), i });
            ++i;
        } else if (c == '"') {
            const std::size_t close = ClosingQuote(line, i);
            if (close == std::string_view::npos) {
                *badOffset = i;
                return false;
            }
            tokens->push_back({ Token::kString, line.substr(i + 1, close - i - 1), i });
            i = close + 1;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !EndsWord(line[i]))
                ++i;
            tokens->push_back({ Token::kWord, line.substr(start, i - start), start });
        }
    }
    return true;
}

int ColumnOf(std::string_view line, std::size_t offset)
{
    int column = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character: behind a two-byte first character,
    // offset 2 is column 2.
    for (std::size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++column;
    return column;
}

} // namespace scriptc
