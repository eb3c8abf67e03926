#pragma once

#include <cstddef>
#include <string_view>

namespace plat {

// Reads the UTF-8 character at text[*pos] and moves *pos past it. A malformed or cut-off
// sequence reads as U+FFFD and moves past one byte. Returns false at the end of the text.
bool NextUtf8Char(std::string_view text, size_t* pos, char32_t* out);

} // namespace plat
