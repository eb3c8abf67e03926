/*
 * Holds the fixed price list and its bounds-checked lookup: index 2 gives 2500, while -1 and 15
 * give 0.
 */
#include "scripting/script_tables.h"

const std::int32_t g_priceTable[kPriceCount] = {
    500,
    1000,
    2500,
    5000,
    7000,
    15000,
    30000,
    50000,
    100000,
    200000,
    500000,
    500000,
    500000,
    500000,
    500000,
};

std::int32_t PriceOf(std::int32_t index)
{
    return index >= 0 && index < kPriceCount ? g_priceTable[index] : 0;
}
