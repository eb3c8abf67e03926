#pragma once

#include "char_list.h"

#include <string>
#include <string_view>
#include <vector>

// A non-ASCII character of the game's text and the line it stands on.
struct TextChar {
    std::string utf8;
    char32_t code = 0;
    int line = 0;
};

// The non-ASCII characters of the ordinary string and character literals of C++ source:
// the texts that become CP932 bytes in the game. Comments and literals with an encoding
// prefix (u8, u, U, L) are skipped.
std::vector<TextChar> GameTextOfCppSource(std::string_view source);

// Every non-ASCII character of a text file (a script source).
std::vector<TextChar> GameTextOfPlainFile(std::string_view text);

// Reports on stderr, as "file:line: ...", each character of the files' game text that is
// a CP932 double-byte character the table lacks, or not a CP932 character at all.
// Half-width characters (single CP932 bytes) have no glyph by design and pass. Files whose
// name ends in .cpp, .cc, .h or .hpp are read as C++. Returns the number of reports, or -1
// when a file cannot be read.
int CheckGameText(const std::vector<ListedGlyph>& glyphs, const std::vector<std::string>& files);
