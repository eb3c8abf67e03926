/*
 * Finds the non-ASCII characters in a set of files and reports those the glyph table cannot draw.
 * CheckGameText gathers the table's CP932 codes, reads each file, and picks a reader by the file's
 * name: CppScanner for C++ source, a plain walk for the rest. Both readers return TextChar records
 * with line numbers, which Problem then judges one at a time. Within CppScanner, Run looks at the
 * byte at pos_ and hands over to a method that consumes a whole comment, name, number or literal,
 * so a quote inside a comment does not open a literal.
 */
#include "glyph_check.h"

#include "platform/text/cp932.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace {

bool IsIdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

// A byte-wise walk over C++ source that keeps the line number.
class CppScanner {
public:
    explicit CppScanner(std::string_view source)
        : s_(source)
    {
    }

    std::vector<TextChar> Run()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (StartsWith("//"))
                SkipLineComment();
            else if (StartsWith("/*"))
                SkipBlockComment();
            else if (IsIdentifierStart(c))
                Identifier();
            else if (IsDigit(c) || (c == '.' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1])))
                Number();
            else if (c == '"' || c == '\'')
                QuotedLiteral(true);
            else
                Advance();
        }
        // Moves the results out, so a scanner is good for a single Run.
        return std::move(found_);
    }

private:
    bool StartsWith(std::string_view what) const { return s_.substr(pos_, what.size()) == what; }

    // The step that counts lines. Code that moves pos_ itself has to be sure that it passes no
    // newline, or later line numbers come out too low.
    void Advance()
    {
        if (s_[pos_] == '\n')
            ++line_;
        ++pos_;
    }

    void SkipLineComment()
    {
        while (pos_ < s_.size() && s_[pos_] != '\n')
            Advance();
    }

    void SkipBlockComment()
    {
        // Steps past both opening characters first, so that their star cannot double as the star
        // of the closing mark.
        pos_ += 2;
        while (pos_ < s_.size() && !StartsWith("*/"))
            Advance();
        pos_ = std::min(pos_ + 2, s_.size());
    }

    // Digit separators (1'000) must not open a character literal.
    void Number()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            const char before = pos_ > 0 ? s_[pos_ - 1] : '\0';
            // Keeps the sign in 1e-5 or 0x1p+3 as part of the number.
            const bool exponentSign = (c == '+' || c == '-')
                && (before == 'e' || before == 'E' || before == 'p' || before == 'P');
            if (!IsIdentifierChar(c) && c != '.' && c != '\'' && !exponentSign)
                break;
            ++pos_;
        }
    }

    // Reads a name and, when a quote follows at once, decides what kind of literal it opens.
    // R"(...)" is a raw literal whose text is kept, LR"(...)" one that is passed over. A name that
    // ends in R without being such a prefix, as in FOOR"x", is left behind, and Run then meets the
    // quote as an ordinary literal.
    void Identifier()
    {
        const size_t start = pos_;
        while (pos_ < s_.size() && IsIdentifierChar(s_[pos_]))
            ++pos_;
        if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
            return;
        const std::string_view prefix = s_.substr(start, pos_ - start);
        if (s_[pos_] == '"' && !prefix.empty() && prefix.back() == 'R') {
            const std::string_view encoding = prefix.substr(0, prefix.size() - 1);
            if (encoding.empty() || encoding == "u8" || encoding == "u" || encoding == "U" || encoding == "L")
                RawString(encoding.empty());
            return;
        }
        const bool ordinary = !(prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L");
        QuotedLiteral(ordinary);
    }

    // Consumes one UTF-8 character and records it with the current line if keep is set and it lies
    // outside ASCII. Literals that are not kept go through here as well, so that pos_ moves on by
    // whole characters.
    void Collect(bool keep)
    {
        const size_t start = pos_;
        char32_t code = 0;
        plat::NextUtf8Char(s_, &pos_, &code);
        if (keep && code >= 0x80)
            found_.push_back({ std::string(s_.substr(start, pos_ - start)), code, line_ });
    }

    // A literal ends at its closing quote or, unterminated, at the end of the line.
    void QuotedLiteral(bool keep)
    {
        const char quote = s_[pos_++];
        while (pos_ < s_.size() && s_[pos_] != quote && s_[pos_] != '\n') {
            // The character after a backslash is collected without being compared with the quote,
            // so \" does not end the literal. A backslash before a newline carries the literal on
            // to the next line, and Advance counts that line.
            if (s_[pos_] == '\\') {
                ++pos_;
                if (pos_ >= s_.size())
                    break;
                if (s_[pos_] == '\n') {
                    Advance();
                    continue;
                }
            }
            Collect(keep);
        }
        // At a newline pos_ stays put, which leaves it to Run to count the line.
        if (pos_ < s_.size() && s_[pos_] == quote)
            ++pos_;
    }

    void RawString(bool keep)
    {
        ++pos_;
        const size_t open = s_.find('(', pos_);
        if (open == std::string_view::npos) {
            pos_ = s_.size();
            return;
        }
        // For R"x(text)x" the closing mark is )x", so a bare quote inside the text does not end
        // the literal.
        const std::string close = ")" + std::string(s_.substr(pos_, open - pos_)) + "\"";
        pos_ = open + 1;
        while (pos_ < s_.size() && !StartsWith(close)) {
            if (s_[pos_] == '\n')
                Advance();
            else
                Collect(keep);
        }
        pos_ = std::min(pos_ + close.size(), s_.size());
    }

    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
    std::vector<TextChar> found_;
};

bool EndsWith(const std::string& s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsCppFile(const std::string& name)
{
    return EndsWith(name, ".cpp") || EndsWith(name, ".cc") || EndsWith(name, ".h") || EndsWith(name, ".hpp");
}

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Empty when the character passes; otherwise what is wrong with it.
std::string Problem(const TextChar& c, const std::set<std::string>& table)
{
    const std::string cp932 = plat::Utf8ToCp932(c.utf8);
    // Both readers pass on only characters from U+0080 up, so a lone "?" here is a failed
    // conversion and not the character itself. The trip back catches other substitutions.
    if (cp932 == "?" || plat::Cp932ToUtf8(cp932) != c.utf8)
        return "is not a CP932 character";
    // A half-width katakana such as U+FF71 is one byte in CP932 and gets past this test.
    if (cp932.size() == 2 && !table.count(cp932))
        return "has no glyph in the glyph table (add it to assets/font/charlist.txt)";
    return {};
}

} // namespace

std::vector<TextChar> GameTextOfCppSource(std::string_view source)
{
    return CppScanner(source).Run();
}

std::vector<TextChar> GameTextOfPlainFile(std::string_view text)
{
    std::vector<TextChar> found;
    size_t pos = 0;
    int line = 1;
    char32_t code = 0;
    while (true) {
        const size_t start = pos;
        if (!plat::NextUtf8Char(text, &pos, &code))
            break;
        if (code == '\n')
            ++line;
        else if (code >= 0x80)
            found.push_back({ std::string(text.substr(start, pos - start)), code, line });
    }
    return found;
}

int CheckGameText(const std::vector<ListedGlyph>& glyphs, const std::vector<std::string>& files)
{
    std::set<std::string> table;
    for (const ListedGlyph& g : glyphs)
        table.insert(g.cp932);
    int reports = 0;
    for (const std::string& file : files) {
        std::string text;
        // An unreadable file ends the check at once with -1, whatever was counted in the files
        // before it.
        if (!ReadFile(file, &text)) {
            std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
            return -1;
        }
        const std::vector<TextChar> chars
            = IsCppFile(file) ? GameTextOfCppSource(text) : GameTextOfPlainFile(text);
        for (const TextChar& c : chars) {
            const std::string problem = Problem(c, table);
            if (problem.empty())
                continue;
            std::fprintf(stderr, "%s:%d: \"%s\" (U+%04X) %s\n", file.c_str(), c.line, c.utf8.c_str(),
                static_cast<unsigned>(c.code), problem.c_str());
            ++reports;
        }
    }
    return reports;
}
