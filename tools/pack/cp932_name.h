#pragma once

#include <optional>
#include <string>

namespace pack {

// The CP932 bytes of a UTF-8 text, or nothing when it is not valid UTF-8 or has a character
// that CP932 cannot hold.
std::optional<std::string> Utf8ToCp932(const std::string& utf8);

} // namespace pack
