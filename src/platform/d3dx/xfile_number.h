#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace dx::xfile {

// The value of a whole number token: digits only, no sign, within 32 bits.
bool ParseUint(std::string_view text, uint32_t* value);

// The value of a whole number token as a finite float, rounded to nearest. An optional sign,
// digits with an optional point and an optional exponent; plain decimals of a few digits take
// a fast exact path, everything else the library's conversion.
bool ParseFloat(std::string_view text, float* value);

inline constexpr float kFloatPowersOfTen[]
    = { 1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f };
inline constexpr double kDoublePowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// mantissa x 10^exponent as a float, rounded to nearest, when the fast exact path can decide
// it; false otherwise. Kept inline: the reader calls it for nearly every number.
// Operands a float or double holds exactly give a correctly rounded result in one operation:
// mantissas below 2^24 with powers up to 10^10 in float, below 2^53 with powers up to 10^22 in
// double. Narrowing the double to float rounds correctly unless it lies exactly halfway
// between two floats (its 29 bits below float precision are 1 followed by zeros); there the
// double's own rounding may have decided the tie, so the exact path must.
inline bool DecimalToFloat(bool negative, uint64_t mantissa, int exponent, float* value)
{
    constexpr uint64_t kFloatMantissa = uint64_t { 1 } << 24;
    constexpr uint64_t kDoubleMantissa = uint64_t { 1 } << 53;
    float f;
    if (mantissa <= kFloatMantissa && exponent <= 0 && exponent >= -10) {
        f = static_cast<float>(mantissa);
        if (exponent < 0)
            f /= kFloatPowersOfTen[-exponent];
    } else {
        if (mantissa > kDoubleMantissa || exponent < -22 || exponent > 22)
            return false;
        double d = static_cast<double>(mantissa);
        d = exponent < 0 ? d / kDoublePowersOfTen[-exponent] : d * kDoublePowersOfTen[exponent];
        constexpr uint64_t kBelowFloat = (uint64_t { 1 } << 29) - 1;
        constexpr uint64_t kHalfway = uint64_t { 1 } << 28;
        if ((std::bit_cast<uint64_t>(d) & kBelowFloat) == kHalfway)
            return false;
        f = static_cast<float>(d);
    }
    *value = negative ? -f : f;
    return true;
}

} // namespace dx::xfile
