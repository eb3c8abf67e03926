#pragma once

#include <cstdint>

namespace plat {

// The program's random generator, with the contract of the Windows C run-time library's,
// which the game's random spreads assume (they divide by kCrtRandMax):
// results from 0 to kCrtRandMax, state := state * 214013 + 2531011, result := bits 16-30
// of the new state. The state starts at 1, as if seeded with 1. Main thread only.
inline constexpr int kCrtRandMax = 32767;

void CrtSrand(uint32_t seed);
int CrtRand();

} // namespace plat
