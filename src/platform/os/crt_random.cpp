/*
 * Each call advances one shared 32-bit state, so a seed fixes the sequence.
 */
#include "platform/os/crt_random.h"

namespace plat {
namespace {

uint32_t state = 1;

} // namespace

void CrtSrand(uint32_t seed)
{
    state = seed;
}

int CrtRand()
{
    // From state 1 this gives 2745024, whose bits 16-30 are 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

} // namespace plat
