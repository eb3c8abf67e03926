#include "platform/d3dx/xfile_number.h"

#include <charconv>
#include <cmath>

namespace dx::xfile {

namespace {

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
