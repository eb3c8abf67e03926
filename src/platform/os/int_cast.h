#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace plat {

// Truncation toward zero; out-of-range values saturate and NaN gives 0 (a plain cast of such
// values is undefined).
inline std::int32_t TruncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

} // namespace plat
