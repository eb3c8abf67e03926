#include "platform/d3dx/xfile_number.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace dx::xfile {

namespace {

constexpr double kPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
    1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
constexpr int kMaxExactPower = 22; // 10^22 is the largest power of ten a double holds exactly
constexpr uint64_t kMaxExactMantissa = uint64_t { 1 } << 53;
constexpr int kMaxDigits = 19; // a uint64 holds any 19 decimal digits

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits from p into *mantissa; the end of them, or null when there are too many to hold.
const char* AccumulateDigits(const char* p, const char* end, uint64_t* mantissa, int* digits)
{
    uint64_t m = *mantissa;
    int n = *digits;
    for (; p != end && IsDigit(*p); ++p) {
        if (++n > kMaxDigits)
            return nullptr;
        m = m * 10 + static_cast<uint64_t>(*p - '0');
    }
    *mantissa = m;
    *digits = n;
    return p;
}

// Sign, digits, point, digits, optional exponent: the decimal as mantissa x 10^exponent.
// False for anything else or for more digits than the fast path handles.
bool SplitDecimal(std::string_view text, bool* negative, uint64_t* mantissa, int* exponent)
{
    const char* p = text.data();
    const char* end = p + text.size();
    *negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    int digits = 0;
    if (!(p = AccumulateDigits(p, end, mantissa, &digits)))
        return false;
    if (p != end && *p == '.') {
        const char* fraction = ++p;
        if (!(p = AccumulateDigits(p, end, mantissa, &digits)))
            return false;
        *exponent = -static_cast<int>(p - fraction);
    }
    if (digits == 0)
        return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        if (p == end || end - p > 3)
            return false;
        int e = 0;
        for (; p != end && IsDigit(*p); ++p)
            e = e * 10 + (*p - '0');
        *exponent += negativeExponent ? -e : e;
    }
    return p == end;
}

bool ExactFloat(std::string_view text, float* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, *value);
    return ec == std::errc() && ptr == end && std::isfinite(*value);
}

} // namespace

// Mantissa and exponent within what a double holds exactly give a correctly rounded double
// in one operation. Narrowing it to float rounds correctly unless the double lies exactly
// halfway between two floats (its 29 bits below float precision are 1 followed by zeros);
// there the double's own rounding may have decided the tie, so the exact path must.
bool DecimalToFloat(bool negative, uint64_t mantissa, int exponent, float* value)
{
    if (mantissa > kMaxExactMantissa || exponent < -kMaxExactPower || exponent > kMaxExactPower)
        return false;
    double d = static_cast<double>(mantissa);
    d = exponent < 0 ? d / kPowersOfTen[-exponent] : d * kPowersOfTen[exponent];
    constexpr uint64_t kBelowFloat = (uint64_t { 1 } << 29) - 1;
    constexpr uint64_t kHalfway = uint64_t { 1 } << 28;
    if ((std::bit_cast<uint64_t>(d) & kBelowFloat) == kHalfway)
        return false;
    const float f = static_cast<float>(d);
    *value = negative ? -f : f;
    return true;
}

bool ParseUint(std::string_view text, uint32_t* value)
{
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > UINT32_MAX)
            return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ParseFloat(std::string_view text, float* value)
{
    bool negative = false;
    uint64_t mantissa = 0;
    int exponent = 0;
    if (SplitDecimal(text, &negative, &mantissa, &exponent)
        && DecimalToFloat(negative, mantissa, exponent, value))
        return true;
    return ExactFloat(text, value);
}

} // namespace dx::xfile
