#include "platform/os/crt_random.h"
#include "world/chara_status.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace {

struct Hit {
    int32_t attack;
    int32_t defence;
    float criticalRate;
    bool special;
    float factor;
};

CharaStatus Attacker(const Hit& h)
{
    CharaStatus a;
    a.attack = h.attack;
    a.criticalRate = h.criticalRate;
    a.specialFlag = h.special;
    a.damageFactor = h.factor;
    return a;
}

struct Outcome {
    int32_t damage;
    bool critical;
    int draws;
};

// One hit from a fresh generator state; the draws it took are found by replaying the seed.
Outcome Strike(const Hit& h, uint32_t seed)
{
    CharaStatus defender;
    defender.defence = h.defence;
    plat::CrtSrand(seed);
    Outcome o { defender.ComputeDamage(Attacker(h)), defender.criticalFlag != 0, -1 };
    const int next = plat::CrtRand();
    for (int k = 0; k <= 3 && o.draws < 0; ++k) {
        plat::CrtSrand(seed);
        for (int i = 0; i < k; ++i)
            plat::CrtRand();
        if (plat::CrtRand() == next)
            o.draws = k;
    }
    return o;
}

// A seed whose first draw gives this remainder.
uint32_t SeedWithFirstRemainder(int modulus, int remainder)
{
    for (uint32_t seed = 1;; ++seed) {
        plat::CrtSrand(seed);
        if (plat::CrtRand() % modulus == remainder)
            return seed;
    }
}

TEST(ComputeDamage, SpreadCasesGiveEveryValueOfTheirRangeWithOneDraw)
{
    struct Case {
        Hit hit;
        std::set<int32_t> results;
        int draws;
    } cases[] = {
        { { 20, 10, 0.0f, false, 1.0f }, { -8, -9, -10 }, 1 },
        { { 4, 0, 0.0f, false, 1.0f }, { -3, -4 }, 1 },
        // Equal attack and defence: d and s are 0, the spread still draws.
        { { 20, 20, 0.0f, false, 1.0f }, { 0 }, 1 },
        // Defence above attack: nothing, no draw.
        { { 20, 25, 0.0f, false, 1.0f }, { 0 }, 0 },
        // A special attack with factor 1 deals the plain spread.
        { { 20, 10, 0.0f, true, 1.0f }, { -8, -9, -10 }, 1 },
        // A special attack is never critical and draws no roll, whatever its rate.
        { { 20, 10, 30.0f, true, 1.0f }, { -8, -9, -10 }, 1 },
    };
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            const Outcome o = Strike(c.hit, seed);
            seen.insert(o.damage);
            EXPECT_FALSE(o.critical);
            ASSERT_EQ(o.draws, c.draws) << c.hit.attack << " vs " << c.hit.defence << ", seed " << seed;
        }
        EXPECT_EQ(seen, c.results) << c.hit.attack << " vs " << c.hit.defence;
    }
}

TEST(ComputeDamage, ACriticalHitIgnoresDefenceAndSpreadAndMarksTheDefender)
{
    // Rate 2.0: remainders 0 and 1 of 101 are critical, 2 is not.
    const Hit high { 20, 25, 2.0f, false, 1.0f };
    for (int remainder : { 0, 1 }) {
        const Outcome o = Strike(high, SeedWithFirstRemainder(101, remainder));
        EXPECT_EQ(o.damage, -20);
        EXPECT_TRUE(o.critical);
        EXPECT_EQ(o.draws, 1);
    }
    const Outcome missed = Strike(high, SeedWithFirstRemainder(101, 2));
    EXPECT_EQ(missed.damage, 0);
    EXPECT_FALSE(missed.critical);
    EXPECT_EQ(missed.draws, 1);
    // A missed roll against a lower defence goes on to the spread: two draws.
    const Outcome spread = Strike({ 20, 10, 2.0f, false, 1.0f }, SeedWithFirstRemainder(101, 50));
    EXPECT_FALSE(spread.critical);
    EXPECT_EQ(spread.draws, 2);
    EXPECT_GE(spread.damage, -10);
    EXPECT_LE(spread.damage, -8);
    // The rate is rounded up: 0.1 rolls like 1.
    EXPECT_TRUE(Strike({ 20, 10, 0.1f, false, 1.0f }, SeedWithFirstRemainder(101, 0)).critical);
}

TEST(ComputeDamage, TheSpecialFactorRoundsTheSpreadDamageUp)
{
    // A seed whose spread gives the full 10 for 20 against 10.
    const uint32_t seed = SeedWithFirstRemainder(3, 2);
    ASSERT_EQ(Strike({ 20, 10, 0.0f, false, 1.0f }, seed).damage, -10);
    EXPECT_EQ(Strike({ 20, 10, 0.0f, true, 1.15f }, seed).damage, -12);
    EXPECT_EQ(Strike({ 20, 10, 0.0f, true, 2.5f }, seed).damage, -25);
}

TEST(ComputeDamage, ExtremeStoredValuesStayInRange)
{
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const int32_t highest = std::numeric_limits<int32_t>::max();
    // A critical hit of a negative attack is -attack, held inside the range.
    EXPECT_EQ(Strike({ lowest, 0, 100.0f, false, 1.0f }, SeedWithFirstRemainder(101, 0)).damage, highest);
    const Outcome o = Strike({ highest, lowest, 0.0f, true, 2.5f }, 1);
    EXPECT_LE(o.damage, 0);
    EXPECT_EQ(o.draws, 1);
}

TEST(CharaStatus, ResetGivesTheDefaults)
{
    CharaStatus s;
    s.hp = 3;
    s.attackSerial = 7;
    s.criticalFlag = 1;
    s.Reset();
    EXPECT_EQ(s.hp, 45);
    EXPECT_EQ(s.maxHp, 45);
    EXPECT_EQ(s.sp, 10);
    EXPECT_EQ(s.attack, 20);
    EXPECT_EQ(s.defence, 5);
    EXPECT_EQ(s.expReward, 5);
    EXPECT_EQ(s.goldReward, 3);
    EXPECT_EQ(s.attackSerial, -1);
    EXPECT_EQ(s.lastHitSerial, -1);
    EXPECT_EQ(s.criticalFlag, 0);
    EXPECT_FLOAT_EQ(s.damageFactor, 1.0f);
    EXPECT_FLOAT_EQ(s.criticalRate, 0.0f);
}

} // namespace
