#pragma once

#include <string>
#include <string_view>

namespace plat {

// Conversion between the game's CP932 (Shift-JIS) text and UTF-8 for SDL, fontconfig and
// the terminal. Bytes that do not form a valid character in the source encoding are not
// dropped silently: each becomes U+FFFD in UTF-8 output, or '?' in CP932 output, and the
// conversion goes on with the next byte.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

} // namespace plat
