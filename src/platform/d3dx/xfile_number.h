#pragma once

#include <cstdint>
#include <string_view>

namespace dx::xfile {

// The value of a whole number token: digits only, no sign, within 32 bits.
bool ParseUint(std::string_view text, uint32_t* value);

// The value of a whole number token as a finite float, rounded to nearest. An optional sign,
// digits with an optional point and an optional exponent; plain decimals of a few digits take
// a fast exact path, everything else the library's conversion.
bool ParseFloat(std::string_view text, float* value);

} // namespace dx::xfile
