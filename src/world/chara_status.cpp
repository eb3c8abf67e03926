/*
 * Works out how much HP one hit takes from the defender. A critical hit deals the full attack
 * value; otherwise defence is subtracted, a random spread lowers the result, and a special attack
 * multiplies it. Sums run in 64 bits and are clamped on return.
 */
#include "world/chara_status.h"

#include "platform/os/crt_random.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Values read from save files can be anything; their sums stay inside the int32 range.
std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// ceil(value) as an int32, held inside its range.
std::int32_t CeilToInt(float value)
{
    const float up = std::ceil(value);
    // The negated test also catches a value that is not a number, which gives the minimum.
    if (!(up > -2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    if (!(up < 2147483648.0f))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(up);
}

} // namespace

std::int32_t CharaStatus::ComputeDamage(const CharaStatus& attacker)
{
    const std::int32_t c = CeilToInt(attacker.criticalRate);
    if (c > 0 && !attacker.specialFlag && plat::CrtRand() % 101 < c) {
        criticalFlag = 1;
        return Saturate(-std::int64_t { attacker.attack });
    }
    if (std::int64_t { defence } - attacker.attack > 0)
        return 0;
    std::int64_t d = std::int64_t { attacker.attack } - defence;
    // Attack 20 against defence 5 gives d = 15 and s = 3, so the roll leaves 12 to 15. Equal
    // values give 0.
    const std::int64_t s = CeilToInt(static_cast<float>(static_cast<double>(d) * 0.2));
    d = d + plat::CrtRand() % (s + 1) - s;
    d = std::min<std::int64_t>(d, attacker.attack);
    if (attacker.specialFlag)
        d = CeilToInt(static_cast<float>(d) * attacker.damageFactor);
    return Saturate(-d);
}
