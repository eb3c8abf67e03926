/*
 * Turns the character list's text into glyph records whose order and atlas cells follow from where
 * each character stands. LoadCharList takes the lines from ReadLines, walks each one character by
 * character, and has DoubleByteCode give the CP932 bytes or refuse the character. The records
 * gather in a local vector, so the caller's list is replaced only after every check has passed.
 */
#include "char_list.h"

#include "content/glyph_table.h"
#include "platform/text/cp932.h"
#include "platform/text/lead_byte.h"
#include "platform/text/utf8.h"

#include <fstream>
#include <set>

namespace {

// The two CP932 bytes of a character that the code page holds as a double-byte character
// and converts back unchanged; empty otherwise.
std::string DoubleByteCode(const std::string& utf8)
{
    const std::string cp932 = plat::Utf8ToCp932(utf8);
    if (cp932.size() != 2 || !plat::IsCp932LeadByte(static_cast<unsigned char>(cp932[0])))
        return {};
    // A character swapped for a similar one on the way to CP932 would not come back equal, so it
    // is refused here.
    if (plat::Cp932ToUtf8(cp932) != utf8)
        return {};
    return cp932;
}

std::string Where(const std::string& path, int line)
{
    return path + ":" + std::to_string(line) + ": ";
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so a CRLF file still carries its \r here; left in, it would count
        // as a character of the list.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines->push_back(line);
    }
    return true;
}

} // namespace

bool LoadCharList(const std::string& path, std::vector<ListedGlyph>* out, std::string* error)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines, error))
        return false;
    if (static_cast<int>(lines.size()) > kMaxAtlasRows) {
        *error
            = Where(path, kMaxAtlasRows + 1) + "more than " + std::to_string(kMaxAtlasRows) + " atlas rows";
        return false;
    }
    std::vector<ListedGlyph> glyphs;
    std::set<std::string> seen;
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        const std::string& text = lines[row];
        size_t pos = 0;
        int column = 0;
        char32_t c = 0;
        while (true) {
            const size_t start = pos;
            if (!plat::NextUtf8Char(text, &pos, &c))
                break;
            const std::string utf8 = text.substr(start, pos - start);
            const std::string code = DoubleByteCode(utf8);
            if (code.empty()) {
                *error = Where(path, row + 1) + "\"" + utf8 + "\" is not a CP932 double-byte character";
                return false;
            }
            // The round trip in DoubleByteCode ties each code to one text, so comparing codes is
            // enough to find a repeated character.
            if (!seen.insert(code).second) {
                *error = Where(path, row + 1) + "\"" + utf8 + "\" occurs twice";
                return false;
            }
            // Tested before the push, so a full row passes as long as nothing follows it.
            if (column == kGlyphAtlasColumns) {
                *error = Where(path, row + 1) + "more than " + std::to_string(kGlyphAtlasColumns)
                    + " characters";
                return false;
            }
            glyphs.push_back({ utf8, code, column, row });
            ++column;
        }
    }
    if (static_cast<int>(glyphs.size()) != kGlyphTableRows) {
        *error = path + ": " + std::to_string(glyphs.size()) + " characters; the table has "
            + std::to_string(kGlyphTableRows) + " rows";
        return false;
    }
    *out = std::move(glyphs);
    return true;
}
