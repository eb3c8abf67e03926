#pragma once

#include <string>
#include <vector>

// One character of the glyph table: its text in both encodings and its atlas cell.
struct ListedGlyph {
    std::string utf8;
    std::string cp932; // two bytes
    int column = 0;
    int row = 0;
};

constexpr int kMaxAtlasRows = 62;

// Reads the character list: UTF-8 text, one line per atlas row of at most 64 characters,
// the table's rows in reading order. Every character must be a CP932 double-byte
// character, none may occur twice, and the list must fill the table exactly. On failure
// returns false with the reason (and the line) in *error.
bool LoadCharList(const std::string& path, std::vector<ListedGlyph>* out, std::string* error);
