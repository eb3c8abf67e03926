/*
 * Compares the run-time random generator with a separate copy of its formula and checks that a
 * seed restarts its sequence.
 */
#include "platform/os/crt_random.h"

#include <gtest/gtest.h>

namespace {

// The run-time generator's formula, written out independently of the implementation.
std::vector<int> Reference(uint32_t seed, int count)
{
    std::vector<int> values;
    uint64_t state = seed;
    for (int i = 0; i < count; ++i) {
        // Sixty-four bits hold the product before it is reduced to 32. Seed 0 gives state 2531011,
        // and 2531011 / 65536 is 38, the first value.
        state = (state * 214013u + 2531011u) % 4294967296u;
        values.push_back(static_cast<int>((state / 65536u) % 32768u));
    }
    return values;
}

std::vector<int> Draw(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(plat::CrtRand());
    return values;
}

TEST(CrtRandom, SequenceFollowsTheFormulaForSeveralSeeds)
{
    for (uint32_t seed : { 0u, 1u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu }) {
        plat::CrtSrand(seed);
        EXPECT_EQ(Draw(1000), Reference(seed, 1000)) << "seed " << seed;
    }
}

TEST(CrtRandom, ReseedingRestartsTheSequence)
{
    plat::CrtSrand(99);
    const std::vector<int> first = Draw(10);
    plat::CrtSrand(99);
    EXPECT_EQ(Draw(10), first);
}

} // namespace
