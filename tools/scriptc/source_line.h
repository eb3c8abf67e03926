#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scriptc {

// One token of a source line: a word (any run of characters but blanks, quotes, brackets and
// the comment sign ';'), a string (its source text between the quotes, escapes unread) or a
// bracket.
struct Token {
    enum Kind { kWord, kString, kOpen, kClose };
    Kind kind = kWord;
    std::string_view text;
    std::size_t offset = 0; // of the token (the opening quote of a string) in the line
};

// The tokens of a line up to its comment. False, with the offset of the opening quote,
// when a string is not closed on the line.
bool SplitLine(std::string_view line, std::vector<Token>* tokens, std::size_t* badOffset);

// The 1-based column of a byte offset of the line, counted in characters.
int ColumnOf(std::string_view line, std::size_t offset);

} // namespace scriptc
