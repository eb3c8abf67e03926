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

// mantissa x 10^exponent as a float, rounded to nearest, when the fast exact path can decide
// it (mantissa below 2^53, exponent within 22 either way, not on a tie between two floats).
bool DecimalToFloat(bool negative, uint64_t mantissa, int exponent, float* value);

} // namespace dx::xfile
