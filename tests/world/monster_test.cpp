/*
 * Drives AI characters through simulated frames and checks what they decide: noticing, chasing,
 * attacking, resting, wandering and looking around. It also checks the numbers each table row and
 * AI kind gives them. Most tests place a monster with Awake, write an action number to enter the
 * state machine at a chosen point, put the player somewhere through the shared progress record and
 * then step with Frame. A decision falls in the next frame only because Awake leaves the think
 * timer at 1. Loops that call Awake for each case empty the shared character list afterwards, so
 * an earlier monster takes no part in a later case.
 */
#include "content/enemy_table.h"
#include "graphics/object_matrices.h"
#include "world/geometry.h"
#include "world_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace worldtest;

constexpr int32_t kActionFacePlayer = 11;
constexpr int32_t kActionChase = 13;
// Chosen by the chase once the player is nearer than 40; the following frame enters the attack
// state and moves the action on to 15.
constexpr int32_t kActionAttack = 14;
// Run with the think timer at 1, this action draws a new rest length into that timer.
constexpr int32_t kActionRest = 17;

class Monster : public WorldFixture {
protected:
    // A kind-1 monster at the origin of the test area, about to think in the next frame.
    cChara& Awake(int row = 0)
    {
        cChara& c = AddMonster(row, { 0, 0, 0, 1 });
        c.aiThinkTimer = 1;
        return c;
    }
    // The AI reads the player's position from the progress record, so no player object is needed.
    // A cPlayer in the world would write its own position over this one in its next frame.
    static void PlayerAt(const dx::Vec4& at) { GetProgressRecord().status.livePosition = at; }
};

TEST_F(Monster, ThePlayerIsNoticedInsideOneHundredAndLostBeyondTwoHundred)
{
    // Both limits are strict: 100.0 is not yet noticed and 200.0 is not yet lost. The gap between
    // them keeps a monster from flickering in and out of the chase when the player hovers around
    // one distance.
    struct Case {
        float distance;
        bool chasingBefore;
        bool chasingAfter;
    } cases[] = { { 100.0f, false, false }, { 99.9f, false, true }, { 200.0f, true, true },
        { 200.1f, true, false } };
    for (const Case& k : cases) {
        cChara& c = Awake();
        c.chasing = k.chasingBefore;
        c.aiAction = 16; // doing nothing
        PlayerAt({ k.distance, 0, 0, 1 });
        Frame();
        EXPECT_EQ(c.chasing, k.chasingAfter) << k.distance;
        if (k.chasingAfter && !k.chasingBefore) {
            EXPECT_EQ(c.aiAction, 12) << k.distance; // faced: waiting for the turn
        }
        if (k.chasingBefore && !k.chasingAfter) {
            EXPECT_EQ(c.aiAction, 0) << k.distance; // rested
            // Kind 1 rests for 120 frames plus a draw from 0 to 199, hence 120 to 319.
            EXPECT_GE(c.aiThinkTimer, 120);
            EXPECT_LE(c.aiThinkTimer, 319);
        }
        ClearObjectList(charas);
    }
}

TEST_F(Monster, ANoticedPlayerIsFacedChasedAndAttackedWithinForty)
{
    cChara& c = Awake();
    c.aiAction = 16;
    // The distance is sqrt(30² + 60²), about 67.1: inside the 100 for noticing but outside the 40
    // for attacking, so a chase of about 55 steps of 0.5 has to happen.
    PlayerAt({ 30, 0, -60, 1 });
    Frame();
    ASSERT_EQ(c.aiAction, 12);
    EXPECT_EQ(c.turnFramesLeft, 20);
    // The turn of 20 frames, then the chase at 0.5 a frame up to within 40.
    int frames = 0;
    while (c.aiAction != kActionAttack && frames < 500) {
        Frame();
        ++frames;
        if (c.aiAction == kActionChase) {
            // During the chase the heading is set straight at the player in each frame, with no
            // gradual turn as at the first notice.
            const dx::Vec4 r = AnglesToward(c.position, GetProgressRecord().status.livePosition);
            ASSERT_NEAR(c.rotation.y, r.y, 1e-4);
        }
    }
    ASSERT_EQ(c.aiAction, kActionAttack);
    const float d = Distance3(c.position, GetProgressRecord().status.livePosition);
    EXPECT_LT(d, 40.0f);
    // One step of 0.5 can carry the monster past 40 to 39.5, and a further step in the deciding
    // frame to 39.0; 38.9 leaves a little slack.
    EXPECT_GT(d, 38.9f);
    // The attack: motion 6 for 0.6 s, the attack sphere live from 0.5 s left to the end.
    Frame();
    EXPECT_EQ(c.state, kStateAttack);
    EXPECT_EQ(c.aiAction, 15);
    Frame();
    int live = 0;
    while (c.state == kStateAttack && live < 100) {
        Frame();
        const float remaining = c.instance->motions[kMotionAttack].remaining;
        // Checked in both directions: the sphere must be on in the last half second and off before
        // it.
        ASSERT_EQ(c.spheres[kAttackSphere].enabled != 0, remaining <= 0.5f) << remaining;
        live += c.spheres[kAttackSphere].enabled;
    }
    // 0.5 s of a motion counted down in 1/60 s steps.
    EXPECT_EQ(live, 30);
    EXPECT_EQ(c.state, kStateIdle);
    EXPECT_EQ(c.waitTimer, 15);
    // The next frame clears the sphere and the AI rests.
    Frame();
    EXPECT_EQ(c.spheres[kAttackSphere].enabled, 0);
    EXPECT_EQ(c.aiAction, 0);
}

TEST_F(Monster, AChasingMonsterAttacksAt39Point9ButWalksOnAt40)
{
    // If the monster walked before the check, the player at 40.0 would be measured at 39.5 and
    // wrongly attacked.
    for (float distance : { 39.9f, 40.0f }) {
        cChara& c = Awake();
        c.chasing = 1;
        c.aiAction = kActionChase;
        // Walking this frame moves it 0.5 closer only after the check.
        PlayerAt({ 0, 0, -distance, 1 });
        Frame();
        EXPECT_EQ(c.aiAction, distance < 40 ? kActionAttack : kActionChase) << distance;
        ClearObjectList(charas);
    }
}

TEST_F(Monster, RestsFollowThePresetOfTheKind)
{
    // The highest rest is the minimum plus the range less one: kind 14 has 15 and 60, so 15 + 59 =
    // 74.
    struct Case {
        int32_t kind;
        int32_t lowest;
        int32_t highest;
    } cases[] = { { 1, 120, 319 }, { 4, 70, 219 }, { 14, 15, 74 } };
    // Far beyond the noticing distance, so no chase can replace the rest being measured.
    PlayerAt({ 5000, 0, 0, 1 });
    for (const Case& k : cases) {
        cChara& c = Awake();
        c.SetAiKind(k.kind);
        // Update is called directly 300 times here, not through Frame; without gravity no fall can
        // build up over those calls.
        c.gravity = 0.0f;
        // Start values outside any rest length, so the first draw replaces both.
        int32_t low = 1 << 30, high = -1;
        for (int i = 0; i < 300; ++i) {
            c.aiThinkTimer = 1;
            c.aiAction = kActionRest;
            c.Update();
            low = std::min(low, c.aiThinkTimer);
            high = std::max(high, c.aiThinkTimer);
        }
        EXPECT_GE(low, k.lowest) << k.kind;
        EXPECT_LE(high, k.highest) << k.kind;
        // Staying within the limits is not enough, since a constant would too. For kind 1 the 300
        // draws must spread over more than 99 frames.
        EXPECT_GT(high - low, (k.highest - k.lowest) / 2) << k.kind;
        ClearObjectList(charas);
    }
}

TEST_F(Monster, PresetsSetTheirFourValuesAndUnknownKindsKeepTheDefaults)
{
    // Kind 8 stands for the unknown kinds: it is stored in aiKind, but the four values stay at the
    // defaults, which equal those of kind 1.
    struct Case {
        int32_t kind;
        float attackTime;
        float chaseSpeed;
        int32_t restRange;
        int32_t restMinimum;
    } cases[] = { { 1, 0.6f, 0.5f, 200, 120 }, { 2, 0.6f, 0.7f, 180, 100 }, { 7, 0.3f, 3.2f, 50, 30 },
        { 8, 0.6f, 0.5f, 200, 120 }, { 12, 0.4f, 2.0f, 40, 30 }, { 14, 0.3f, 3.2f, 60, 15 } };
    for (const Case& k : cases) {
        cChara c;
        c.SetAiKind(k.kind);
        EXPECT_EQ(c.aiKind, k.kind);
        EXPECT_FLOAT_EQ(c.attackMotionTime, k.attackTime) << k.kind;
        EXPECT_FLOAT_EQ(c.chaseWalkSpeed, k.chaseSpeed) << k.kind;
        EXPECT_EQ(c.restRange, k.restRange) << k.kind;
        EXPECT_EQ(c.restMinimum, k.restMinimum) << k.kind;
    }
}

TEST_F(Monster, AWanderStoppedByAWallRestsThenWalksBack)
{
    PlayerAt({ 5000, 0, 0, 1 });
    cChara& c = Awake();
    c.aiAction = 1;
    Frame();
    ASSERT_EQ(c.aiAction, 2);
    ASSERT_EQ(c.state, kStateMove);
    EXPECT_EQ(c.homePoint.x, 0);
    EXPECT_GE(c.aiMoveFrames, 100);
    EXPECT_LE(c.aiMoveFrames, 395);
    // Ten frames are fewer than the shortest wander of 100, so the walk is still under way when
    // the wall stops it.
    Frame(10);
    EXPECT_EQ(c.aiAction, 2);
    // The wall pass pushed it out of a wall after this frame's update.
    c.wallContact = 1;
    Frame();
    EXPECT_EQ(c.aiAction, 3);
    EXPECT_EQ(c.state, kStateIdle);
    EXPECT_GE(c.aiThinkTimer, 40);
    EXPECT_LE(c.aiThinkTimer, 119);
    // Kept in a local because the timer itself counts down while the frames run.
    const int32_t pause = c.aiThinkTimer;
    Frame(pause);
    EXPECT_EQ(c.aiAction, 4);
    EXPECT_EQ(c.state, kStateMove);
    // The walk back must match the distance really walked, not the longer one drawn at the start,
    // or it would end beyond the home point.
    Frame(c.aiMoveFrames + 3);
    EXPECT_EQ(c.aiAction, 0);
    EXPECT_NEAR(c.position.x, 0, 1e-3);
    EXPECT_NEAR(c.position.z, 0, 1e-3);
}

TEST_F(Monster, LookingAroundTurnsAQuarterAHalfAndAQuarterBack)
{
    PlayerAt({ 5000, 0, 0, 1 });
    cChara& c = Awake();
    // Heading and target are set alike so that no turn is pending, and to a value other than 0 so
    // that turns must be relative to it.
    c.rotation.y = 0.25f;
    c.turnTarget.y = 0.25f;
    c.aiAction = 5;
    Frame();
    EXPECT_NEAR(c.turnTarget.y, 0.25f + kPi / 2, 1e-5);
    Frame(20);
    EXPECT_EQ(c.aiAction, 7);
    Frame(30);
    // From 1.8208 back by half a turn gives -1.3208. Both sides are wrapped because equal headings
    // may differ by a full turn.
    EXPECT_NEAR(WrapAngle(c.turnTarget.y), WrapAngle(0.25f + kPi / 2 - kPi), 1e-4);
    // The last quarter closes the circle: -1.3208 + 1.5708 = 0.25.
    Frame(40 + 30 + 20 + 1);
    EXPECT_EQ(c.aiAction, 0);
    EXPECT_NEAR(WrapAngle(c.rotation.y), WrapAngle(0.25f), 1e-4);
}

TEST_F(Monster, MonstersWithoutAiNeverAct)
{
    PlayerAt({ 10, 0, 0, 1 });
    cChara& c = Awake();
    c.aiKind = 0;
    // Longer than the longest rest of kind 1, 319 frames, so a merely postponed decision would
    // show up.
    Frame(600);
    EXPECT_EQ(c.state, kStateIdle);
    EXPECT_EQ(c.chasing, 0);
    EXPECT_EQ(c.position.x, 0);
    EXPECT_EQ(c.position.z, 0);
}

TEST_F(Monster, RowsGiveTheirNamesAndNumbers)
{
    cChara& three = AddMonster(3, { 0, 0, 0, 1 });
    cChara& nine = AddMonster(9, { 0, 0, 0, 1 });
    EXPECT_EQ(three.nameLabel.glyphs.size(), nine.nameLabel.glyphs.size());
    EXPECT_EQ(three.status.hp, nine.status.hp);
    EXPECT_EQ(three.status.defence, nine.status.defence);
    EXPECT_EQ(std::memcmp(&kEnemyTable[3], &kEnemyTable[9], sizeof(EnemyEntry)), 0);
    cChara& last = AddMonster(111, { 0, 0, 0, 1 });
    EXPECT_EQ(last.status.hp, 150000);
    EXPECT_EQ(last.status.maxHp, 150000);
    EXPECT_EQ(last.status.attack, 2000);
    EXPECT_EQ(last.status.defence, 2000);
    EXPECT_EQ(last.status.expReward, 20000);
    EXPECT_EQ(last.status.goldReward, 10000);
    EXPECT_EQ(last.aiKind, 14);
    EXPECT_EQ(last.status.sp, 10);
    // The table: tiers of AI kinds, bosses, CP932 names.
    const int32_t tierKinds[] = { 1, 1, 2, 2, 2, 3, 3, 3, 3, 4 };
    for (int row = 0; row < 100; ++row)
        ASSERT_EQ(kEnemyTable[row].aiKind, tierKinds[row / 10]) << row;
    EXPECT_EQ(kEnemyTable[100].aiKind, 10);
    EXPECT_EQ(kEnemyTable[23].defence, 145);
    EXPECT_EQ(kEnemyTable[94].attack, 3350);
    EXPECT_STREQ(kEnemyTable[0].name, "\x83\x4f\x83\x89\x83\x93\x83\x74\x83\x40\x83\x43\x83\x5e\x81\x5b");
}

TEST_F(Monster, RowsOutsideTheTableGiveAnEmptyRowWithAMessage)
{
    // Row -1 means no row and stays silent; other rows outside 0 to 111 are reported.
    struct Case {
        int32_t row;
        bool reported;
    } cases[] = { { -1, false }, { 112, true }, { -7, true }, { 1 << 30, true } };
    for (const Case& k : cases) {
        testing::internal::CaptureStderr();
        cChara& c = AddMonster(k.row, { 0, 0, 0, 1 }, true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("enemy row") != std::string::npos, k.reported) << k.row << ": " << err;
        EXPECT_EQ(c.status.hp, 0) << k.row;
        EXPECT_EQ(c.status.attack, 0);
        EXPECT_EQ(c.status.expReward, 0);
        EXPECT_TRUE(c.nameLabel.glyphs.empty());
        EXPECT_EQ(c.targetLabel.glyphs.size(), 6u);
        // Even an empty row leaves kind 1 and not 0, with which a monster would never act.
        EXPECT_EQ(c.aiKind, 1);
    }
}

} // namespace
