/*
 * Checks how coins are thrown, land and pay out, and which objects the two list-clearing functions
 * delete. Coins are made through SpawnItem, which appends them to the fixture's item list, and are
 * then stepped with Frame or collected directly with Pickup. Throw velocities come from a seeded
 * random generator, so the order and number of draws are part of what is tested. Gold goes into
 * the shared progress record.
 */
#include "world_fixture.h"

#include <algorithm>
#include <memory>

namespace {

using namespace worldtest;

class Coins : public WorldFixture {
protected:
    // SpawnItem hands nothing back, so the coin is taken from the end of the list. This needs the
    // dropper to have a list, and the reference holds only until that list is cleared.
    cObjItem& Drop(int32_t amount, const dx::Vec4& at = { 20, 0, 30, 1 })
    {
        SpawnItem(amount, at);
        return *static_cast<cObjItem*>(items.back().object);
    }
};

TEST_F(Coins, ACoinIsThrownWithVelocitiesDrawnXThenYThenZ)
{
    plat::CrtSrand(777);
    float draws[3];
    for (float& d : draws)
        d = static_cast<float>(plat::CrtRand());
    // The same seed again makes SpawnItem receive exactly the three numbers recorded above.
    plat::CrtSrand(777);
    cObjItem& coin = Drop(12);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, kObjectPlayerOrCoin);
    EXPECT_EQ(items[0].modelIndex, 0);
    EXPECT_EQ(items[0].tableChoice, 0);
    EXPECT_EQ(coin.amount, 12);
    // A draw of 0 gives -0.5 and one of 32767 gives 0.5, while y runs from 4 to 5. The sum is done
    // in double and narrowed last.
    EXPECT_FLOAT_EQ(coin.flightVelocity.x, static_cast<float>(draws[0] / 32767.0 - 0.5));
    EXPECT_FLOAT_EQ(coin.flightVelocity.y, static_cast<float>(draws[1] / 32767.0 + 4.0));
    EXPECT_FLOAT_EQ(coin.flightVelocity.z, static_cast<float>(draws[2] / 32767.0 - 0.5));
    EXPECT_FLOAT_EQ(coin.acceleration.y, -0.3f);
    EXPECT_NE(coin.flightTime, 0u);
    EXPECT_EQ(coin.pickupSphere.height, 5.0f);
    EXPECT_FLOAT_EQ(coin.picture.scale.x, 0.1f);
    EXPECT_NE(coin.picture.flags & kDrawnFlag, 0u);
    // Two coins of the same frame fly apart.
    cObjItem& second = Drop(12);
    // The second coin continues the random sequence; seeding anew for each coin would give both
    // the same path.
    EXPECT_NE(second.flightVelocity.x, coin.flightVelocity.x);
}

TEST_F(Coins, ACoinRisesFallsAndLandsOnTheFloor)
{
    // Several seeds, because the launch speed and so the height and length of the flight depend on
    // the draw.
    for (uint32_t seed : { 1u, 2u, 3u, 4u, 5u }) {
        plat::CrtSrand(seed);
        cObjItem& coin = Drop(3, { 0, 0, 0, 1 });
        int rising = 0;
        float peak = 0;
        for (int f = 0; f < 200 && coin.flightTime; ++f) {
            Frame();
            if (coin.flightTime && coin.flightVelocity.y > 0)
                ++rising;
            peak = std::max(peak, coin.position.y);
        }
        // Gravity takes 0.3 a frame: a launch at 4 is still rising after 13 frames (4 - 3.9 =
        // 0.1), one at 5 after 16 (5 - 4.8 = 0.2).
        EXPECT_GE(rising, 13) << seed;
        EXPECT_LE(rising, 16) << seed;
        EXPECT_GT(peak, 25.0f) << seed;
        EXPECT_LT(peak, 39.5f) << seed;
        ASSERT_EQ(coin.flightTime, 0u) << seed;
        // Compared exactly, since landing must put the coin on the floor height and not merely
        // near it.
        EXPECT_EQ(coin.position.y, 0.0f);
        // The picture and the sphere sit 5 above the base point.
        EXPECT_EQ(coin.pickupSphere.position.y, 5.0f);
        EXPECT_EQ(coin.picture.position.y, 5.0f);
        const dx::Vec4 landed = coin.position;
        Frame(10);
        EXPECT_EQ(coin.position.x, landed.x);
        EXPECT_EQ(coin.position.y, 0.0f);
        ClearItemList(items);
    }
}

TEST_F(Coins, PickingUpAddsTheGoldUpToTheCapWithEffectsAtThePlayer)
{
    // 999990 + 15 is held at 999999. A coin of 0 still plays its effects, and a negative total is
    // not raised to 0.
    struct Case {
        int32_t gold;
        int32_t amount;
        int32_t after;
    } cases[] = { { 100, 15, 115 }, { 999990, 15, 999999 }, { 999999, 0, 999999 }, { -50, 20, -30 } };
    PlayerStatus& status = GetProgressRecord().status;
    status.liveCentre = { 1, 2, 3, 1 };
    for (const Case& c : cases) {
        // The positions below are read by index, so effects of the previous case must be gone.
        GetEffectList().Clear();
        status.gold = c.gold;
        cObjItem& coin = Drop(c.amount);
        sounds.Take();
        coin.Pickup();
        EXPECT_EQ(status.gold, c.after) << c.gold << " + " << c.amount;
        EXPECT_EQ(CountEffects(kEffectPowerUp), 1);
        int32_t shown = -1;
        EXPECT_EQ(CountEffects(kEffectGoldText, &shown), 1);
        // The text shows the coin's amount, not the gold credited: at the cap it reads 15 though
        // only 9 were added.
        EXPECT_EQ(shown, c.amount);
        EXPECT_FLOAT_EQ(GetEffectList().Entries()[0].effect->position.y, 2.0f);
        // The text starts 10 above the player's centre at y 2.
        EXPECT_FLOAT_EQ(GetEffectList().Entries()[1].effect->position.y, 12.0f);
        EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/tm2_power000.ogg" });
    }
}

TEST_F(Coins, WithoutAnItemListNoCoinIsMade)
{
    GetItemDropper().SetItemList(nullptr);
    // The comparison works only while the generator stands at the start of the kSeed sequence, so
    // this must be its first draw.
    const int before = plat::CrtRand();
    plat::CrtSrand(kSeed);
    SpawnItem(50, { 0, 0, 0, 1 });
    EXPECT_TRUE(items.empty());
    // Nothing was drawn from the generator either.
    EXPECT_EQ(plat::CrtRand(), before);
}

// An object that notes its deletion.
struct Probe : cOt {
    explicit Probe(bool* flag)
        : deleted(flag)
    {
    }
    ~Probe() override { *deleted = true; }
    // Points outside the probe so that the result can still be read after the deletion.
    bool* deleted;
};

TEST(ObjectLists, ClearingDeletesOnlyTheTypesTheListOwns)
{
    struct Case {
        void (*clear)(ObjectList&);
        bool deletes[4]; // types 0 to 3
    } cases[] = { { ClearItemList, { true, true, false, false } },
        { ClearObjectList, { true, true, true, false } } };
    for (const Case& c : cases) {
        bool deleted[4] = {};
        // Declared after the flags so that it is destroyed before them; the destructors of the
        // survivors still write there.
        std::unique_ptr<Probe> kept[4];
        ObjectList list;
        for (int type = 0; type < 4; ++type) {
            auto* p = new Probe(&deleted[type]);
            list.push_back({ p, type, 0, 0 });
            // The list will not delete this type, so the test has to own it.
            if (!c.deletes[type])
                kept[type].reset(p);
        }
        // An entry without an object must be accepted as well.
        list.push_back({ nullptr, 0, 0, 0 });
        c.clear(list);
        // Entries whose objects survive are removed too, so somebody else must hold those
        // pointers.
        EXPECT_TRUE(list.empty());
        for (int type = 0; type < 4; ++type)
            EXPECT_EQ(deleted[type], c.deletes[type]) << type;
    }
}

} // namespace
