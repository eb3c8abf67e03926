// The field frame by frame: the demo arena and small maps compiled by mapc, with the demo
// models, driven through cField::Update.
#include "field_fixture.h"
#include "world/geometry.h"

#include <cmath>

namespace {

using namespace fieldtest;

constexpr float kDegree = kPi / 180.0f;

class FieldFrame : public FieldFixture {
protected:
    void SetUp() override
    {
        StartWith({ { "map/arena.dat", GameMember("map/arena.dat") }, { "map/duel.dat", FixtureMap("duel") },
            { "map/walls.dat", FixtureMap("walls") }, { "map/crowd.dat", FixtureMap("crowd") },
            { kWeaponModelTable[0].file, FixtureModel("duel_sword") } });
    }

    // The duel in a quest: the pumpkin of enemy row 1 (HP 65, defence 15), a target when
    // asked, against a player of attack 45 (24 to 30 a hit); every AI stopped.
    cChara& Duel(std::int32_t target)
    {
        GetProgressRecord().status.attack = 45;
        field.spawnList = { { kPumpkinEnemy, target } };
        Load("map/duel.dat", true);
        field.DisableCharaAi();
        return Chara(1);
    }

    // The three-swing combo, pressed on every frame of the first two swings: the attack serial
    // of every frame in which the monster's HP fell, until the player is idle again.
    std::vector<std::int32_t> Combo(const cChara& monster)
    {
        std::vector<std::int32_t> hits;
        Hero().Attack();
        for (int frame = 0; frame < 300 && !(frame > 0 && Hero().state == kStateIdle); ++frame) {
            const std::int32_t hp = monster.status.hp;
            Frame();
            if (monster.status.hp != hp)
                hits.push_back(Hero().status.attackSerial);
            if (Hero().state == kStateAttack || Hero().state == kStateSwing2)
                Hero().Attack();
        }
        return hits;
    }

    // Frames until the character reaches the state; -1 when it does not within the limit.
    int FramesUntil(const cChara& c, std::int32_t state, int limit = 600)
    {
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (c.state == state)
                return n;
        }
        return -1;
    }
};

TEST_F(FieldFrame, TheArenaPlayerFallsOntoTheFloorAndStandsOnIt)
{
    Load("map/arena.dat", false);
    cPlayer& p = Hero();
    const float heights[] = { 4.7f, 4.1f, 3.2f, 2.0f, 0.5f, 0.0f, 0.0f, 0.0f };
    EXPECT_NEAR(p.position.y, heights[0], 1e-5f); // the load's own update
    for (std::size_t i = 1; i < std::size(heights); ++i) {
        Frame();
        EXPECT_NEAR(p.position.y, heights[i], 1e-5f) << "frame " << i;
    }
    EXPECT_EQ(p.GetExtraVelocity().y, 0.0f);
    EXPECT_EQ(p.state, kStateIdle);
    // Standing characters stay on the floor, frame after frame.
    Frame(30);
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_EQ(Chara(1).position.y, 0.0f);
}

// The field tells the player which it is in: a fall out of a quest is a death that fails it,
// a fall out of town puts the player back where the map placed it.
TEST_F(FieldFrame, AFallOutOfTheWorldIsADeathInAQuestAndAReturnToTheStartInTown)
{
    for (const bool quest : { true, false }) {
        SCOPED_TRACE(quest ? "in a quest" : "in town");
        GetProgressRecord().status.hp = 45;
        Load("map/arena.dat", quest);
        cPlayer& p = Hero();
        p.status.hp = 45;
        Frame(10);
        const dx::Vec4 start = p.spawnPosition;
        p.position = { start.x + 50, -150, start.z - 30, 1 };
        p.rotation.y = 1.0f;
        Frame();
        if (quest) {
            EXPECT_EQ(p.state, kStateDying);
            EXPECT_EQ(GetProgressRecord().status.hp, 0);
            continue;
        }
        EXPECT_EQ(p.state, kStateIdle);
        EXPECT_EQ(p.position.x, start.x);
        EXPECT_EQ(p.position.z, start.z);
        EXPECT_EQ(p.rotation.y, p.spawnRotation.y);
        EXPECT_EQ(GetProgressRecord().status.hp, 45);
        Frame(30);
        EXPECT_EQ(p.state, kStateIdle);
        EXPECT_NEAR(p.position.y, 0.0f, 1e-3f); // on the floor again
    }
}

TEST_F(FieldFrame, WallsPushThePlayerBackAlongTheirNormal)
{
    Load("map/walls.dat", false);
    cPlayer& p = Hero();
    const float limit = 200.0f - p.height; // the wall at x = 200 faces -x
    int pushed = 0;
    for (int frame = 0; frame < 30; ++frame) {
        p.Walk(1.5f);
        Frame();
        ASSERT_LE(p.position.x, limit + 1e-3f) << frame;
        EXPECT_NEAR(p.position.z, 0.0f, 1e-4f);
        pushed += p.wallContact;
    }
    EXPECT_NEAR(p.position.x, limit, 1e-3f);
    EXPECT_GT(pushed, 20);

    // Walking at 45 degrees into it, the player slides along it: x is held off the wall while z
    // goes on.
    p.TurnToward({ 0, -45 * kDegree, 0, 1 });
    Frame(12);
    const float z = p.position.z;
    float x = 0;
    for (int frame = 0; frame < 20; ++frame) {
        p.Walk(1.5f);
        Frame();
        ASSERT_LT(p.position.x, 200.0f - 0.5f * p.height) << frame;
        if (frame == 5)
            x = p.position.x;
    }
    EXPECT_NEAR(p.position.x, x, 1e-3f);
    EXPECT_NEAR(p.position.z, z - 20 * 1.5f * std::sin(45 * kDegree), 1e-2f);
}

TEST_F(FieldFrame, AMonsterWalkingIntoAnotherStopsAtItAndDoesNotMoveIt)
{
    Load("map/crowd.dat", false);
    cChara& walker = Chara(1);
    cChara& other = Chara(2);
    const float apart = walker.spheres[4].height + other.spheres[4].height; // spheres 5
    for (int frame = 0; frame < 30; ++frame) {
        walker.Walk(1.5f);
        Frame();
        ASSERT_GE(other.position.x - walker.position.x, apart - 1e-3f) << frame;
    }
    EXPECT_NEAR(other.position.x - walker.position.x, apart, 1e-3f);
    EXPECT_EQ(other.position.x, 115.0f);
    EXPECT_EQ(other.position.z, 40.0f);
}

TEST_F(FieldFrame, OnlyTheFirstCharacterAndTheOthersHitEachOther)
{
    Load("map/crowd.dat", true);
    field.DisableCharaAi();
    cChara& a = Chara(1);
    cChara& b = Chara(2);
    // Two monsters that are not first in the list, each with a live attack sphere in the other.
    b.position.x = a.position.x + 4;
    Frame();
    const std::int32_t hpA = a.status.hp, hpB = b.status.hp;
    a.spheres[kAttackSphere].enabled = 1;
    b.spheres[kAttackSphere].enabled = 1;
    CheckAttackHits(field.charaList);
    EXPECT_EQ(a.state, kStateIdle);
    EXPECT_EQ(b.state, kStateIdle);
    EXPECT_EQ(a.status.hp, hpA);
    EXPECT_EQ(b.status.hp, hpB);
    // The first character (the player) is hit by the monster's attack sphere and flinches.
    const dx::Vec4 ahead = GetForwardVector(a.rotation, 5);
    Hero().position = { a.position.x + ahead.x, a.position.y, a.position.z + ahead.z, 1 };
    Hero().UpdateWorldMatrix();
    a.spheres[kAttackSphere].enabled = 1;
    CheckAttackHits(field.charaList);
    EXPECT_EQ(Hero().state, kStateFlinch);
}

TEST_F(FieldFrame, CharactersPushedApartMoveOnlyTheEarlierOneByTheDepth)
{
    Load("map/crowd.dat", false);
    cChara& a = Chara(1);
    cChara& b = Chara(2);
    const float apart = a.spheres[4].height + b.spheres[4].height;
    b.position.x = a.position.x + apart - 2;
    a.UpdateWorldMatrix();
    b.UpdateWorldMatrix();
    CheckCharaVsCharas(field.charaList);
    EXPECT_NEAR(a.position.x, 98.0f, 1e-4f);
    EXPECT_EQ(a.position.z, 40.0f);
    EXPECT_EQ(b.position.x, 100.0f + apart - 2);
    EXPECT_NEAR(a.spheres[4].world.m[3][0], b.spheres[4].world.m[3][0] - apart, 1e-3f);
    EXPECT_EQ(a.obb.work2.m[3][0], a.world.m[3][0]);
    // A dead character pushes and is pushed no more.
    a.dead = 1;
    b.position.x = 100.0f;
    b.UpdateWorldMatrix();
    CheckCharaVsCharas(field.charaList);
    EXPECT_EQ(b.position.x, 100.0f);
}

struct KillCase {
    std::int32_t targetFlag;
    std::int32_t remainingAfter;
    std::int32_t finalState;
};

TEST_F(FieldFrame, TheComboHitsOncePerSwingKillsAndCountsTheKill)
{
    for (const KillCase& c : { KillCase { 1, 0, kStateGone }, KillCase { 0, 0, kStateRespawn } }) {
        SCOPED_TRACE(c.targetFlag);
        GetProgressRecord().Reset();
        plat::CrtSrand(kSeed);
        cChara& monster = Duel(c.targetFlag);
        EXPECT_EQ(GetProgressRecord().remainingTargets, c.targetFlag);
        EXPECT_EQ(monster.status.hp, 65);
        EXPECT_EQ(Combo(monster), (std::vector<std::int32_t> { 0, 1, 2 }));
        EXPECT_LE(monster.status.hp, 0);
        // The kill is counted in the frame the monster is dead, and it moves on at once: state 15
        // is never seen between frames.
        for (int frame = 0; frame < 600 && monster.state != c.finalState; ++frame) {
            ASSERT_EQ(GetProgressRecord().killCount, 0);
            Frame();
            ASSERT_NE(monster.state, kStateDead);
        }
        ASSERT_EQ(monster.state, c.finalState);
        EXPECT_EQ(GetProgressRecord().killCount, 1);
        // Its coin fell at the player's feet and was picked up at once.
        EXPECT_TRUE(field.itemList.empty());
        EXPECT_EQ(GetProgressRecord().status.gold, 100 + 10);
        EXPECT_EQ(GetProgressRecord().remainingTargets, c.remainingAfter);
        if (c.targetFlag) {
            EXPECT_EQ(monster.flags & kDrawnFlag, 0u);
        }
        Frame(5);
        EXPECT_EQ(GetProgressRecord().killCount, 1);
    }
}

// A monster's coin as its death drops it, at its feet, in the arena: it flies, lands on the
// floor and waits there until the player walks over it.
TEST_F(FieldFrame, ADroppedCoinLandsOnTheFloorAndIsPickedUpIntoTheGold)
{
    Load("map/arena.dat", false);
    SpawnItem(10, Chara(1).position);
    ASSERT_EQ(field.itemList.size(), 1u);
    auto& coin = *static_cast<cObjItem*>(field.itemList[0].object);
    for (int frame = 0; frame < 100 && coin.flightTime != 0; ++frame)
        Frame();
    EXPECT_EQ(coin.flightTime, 0u);
    EXPECT_EQ(coin.position.y, 0.0f);
    Frame(10);
    EXPECT_EQ(coin.position.y, 0.0f);
    ASSERT_EQ(field.itemList.size(), 1u);

    // The player walks over to it.
    const std::int32_t gold = GetProgressRecord().status.gold;
    Hero().TurnToward(AnglesToward(Hero().position, coin.position));
    Frame(12);
    for (int frame = 0; frame < 60 && !field.itemList.empty(); ++frame) {
        Hero().Walk(1.5f);
        Frame();
    }
    EXPECT_TRUE(field.itemList.empty());
    EXPECT_EQ(GetProgressRecord().status.gold, gold + 10);
}

TEST_F(FieldFrame, CoinsFallingFastLandOnTheFloorTheyCross)
{
    Load("map/walls.dat", false);
    struct Fall {
        const char* what;
        dx::Vec4 from;
        float velocity; // after this frame's fall
        float landed; // the height it lands at; NaN: still falling
    } falls[] = {
        { "within the window", { 0, 3, 0, 1 }, -2, 0 },
        { "past the window and the floor in one frame", { 0, 7, 0, 1 }, -8, 0 },
        { "onto the raised block", { -60, 20, 100, 1 }, -10, 12 },
        { "far above the floor", { 0, 40, 0, 1 }, -8, std::nanf("") },
        { "outside the stage", { 500, 3, 0, 1 }, -8, std::nanf("") },
    };
    for (const Fall& f : falls) {
        SCOPED_TRACE(f.what);
        SpawnItem(5, f.from);
        auto& coin = *static_cast<cObjItem*>(field.itemList.back().object);
        coin.flightVelocity.y = f.velocity - coin.acceleration.y;
        coin.flightVelocity.x = coin.flightVelocity.z = 0;
        Frame();
        if (std::isnan(f.landed)) {
            EXPECT_NE(coin.flightTime, 0u);
            EXPECT_EQ(coin.position.y, f.from.y + f.velocity);
        } else {
            EXPECT_EQ(coin.flightTime, 0u);
            EXPECT_EQ(coin.position.y, f.landed);
            EXPECT_EQ(coin.pickupSphere.position.y, f.landed + coin.height);
        }
    }
}

TEST_F(FieldFrame, CoinsTouchingThePlayerInOneFrameAreAllPickedUp)
{
    Load("map/walls.dat", false);
    const std::int32_t gold = GetProgressRecord().status.gold;
    SpawnItem(7, Hero().position);
    SpawnItem(11, Hero().position);
    SpawnItem(13, { 0, 0, 0, 1 }); // far away
    Frame();
    ASSERT_EQ(field.itemList.size(), 1u);
    EXPECT_EQ(static_cast<cObjItem*>(field.itemList[0].object)->amount, 13);
    EXPECT_EQ(GetProgressRecord().status.gold, gold + 18);
}

TEST_F(FieldFrame, ATriggerSphereReportsThePlayerInsideIt)
{
    Load("map/arena.dat", false);
    ASSERT_EQ(field.sphereList.size(), 1u);
    auto& trigger = *static_cast<cSphere*>(GetListObject(field.sphereList, 0));
    EXPECT_EQ(trigger.position.x, -120.0f);
    EXPECT_EQ(trigger.hitFlag, 0);
    cPlayer& p = Hero();
    const dx::Vec4 start = p.position;
    p.position = { -105, 0, -120, 1 };
    Frame();
    EXPECT_EQ(trigger.hitFlag, 1);
    p.position = start;
    Frame();
    EXPECT_EQ(trigger.hitFlag, 0);
}

TEST_F(FieldFrame, TalkingFindsTheVillagerInFrontAndNotTheOneBehind)
{
    Load("map/arena.dat", false);
    Frame(10);
    const cChara& behind = Chara(3);
    const cChara& front = Chara(4);
    ASSERT_GT(behind.position.z, Hero().position.z);
    ASSERT_LT(front.position.z, Hero().position.z);
    EXPECT_EQ(FindFirstRayHit(Hero(), field.charaList), &front);
    // Turned away from it, the player finds no one; the villager finds the player.
    Hero().rotation.y = kPi / 2;
    EXPECT_EQ(FindFirstRayHit(Hero(), field.charaList), nullptr);
    EXPECT_EQ(FindFirstRayHit(front, field.charaList), &Hero());
}

} // namespace
