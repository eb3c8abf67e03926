#pragma once

#include <cstdint>

// The prices that scripts look up by the "@v" value (GetPrice and "@g" in messages).
inline constexpr int kPriceCount = 15;
extern const std::int32_t g_priceTable[kPriceCount];

// g_priceTable[index], or 0 outside the table.
std::int32_t PriceOf(std::int32_t index);
