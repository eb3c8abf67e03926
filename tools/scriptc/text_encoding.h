#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scriptc {

// The CP932 bytes of one UTF-8 character, when CP932 holds it and gives back the same
// character.
std::optional<std::string> CharacterToCp932(std::string_view utf8);
// The UTF-8 of one CP932 character (one or two bytes), when it converts back to the same
// bytes (CP932 holds some characters twice; only one of the two codes comes back).
std::optional<std::string> CharacterToUtf8(std::string_view cp932);
// Whether the glyph table of the game has the double-byte character.
bool HasGlyph(std::string_view cp932);

} // namespace scriptc
