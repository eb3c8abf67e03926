/*
 * Puts the player through swings, special attacks, hits, falls and jumps and checks states,
 * timers, sounds, effects and the shared progress record. Calls such as Attack or StartSpecial
 * change the state or leave a request at once; the next Frame brings the sound, the trail and the
 * hit box, so tests step before reading those. The record feeds the stats of a new player, and
 * each frame writes HP, position and heading back to it. Taking the sounds also empties their log,
 * so each check sees just what was played since the last one.
 */
#include "world/geometry.h"
#include "world_fixture.h"

#include <cmath>
#include <cstring>

namespace {

using namespace worldtest;

class Player : public WorldFixture {
protected:
    cPlayer& Hero(bool withSword = true)
    {
        cPlayer& p = AddPlayer({ 10, 0, 10, 1 }, withSword);
        Frame();
        // Drops whatever the set-up frame played, so that a test finds only its own sounds.
        sounds.Take();
        return p;
    }
    // Seconds left in a motion, counting down; the combo limits below are measured in this value
    // and not in frames played.
    static float Remaining(const cPlayer& p, int motion) { return p.instance->motions[motion].remaining; }

    // Runs frames while the player stays in the state; the frames run.
    int RunWhile(cPlayer& p, int32_t state, int limit = 500)
    {
        int n = 0;
        // The limit also ends the loop quietly, so callers check the state afterwards.
        while (p.state == state && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
};

TEST_F(Player, APressWithMoreThanTwoTenthsLeftChainsTheNextSwingAtThreeTenths)
{
    cPlayer& p = Hero();
    p.Attack();
    EXPECT_EQ(p.state, kStateAttack);
    Frame();
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/sword.ogg" });
    EXPECT_EQ(p.status.attackSerial, 0);
    EXPECT_EQ(p.attacking, 1);
    EXPECT_EQ(p.weapon->locus.colour, kSwingTrailColour);
    // Each row names the swing under way, its motion and the state that a press in time leads to.
    const struct {
        int32_t swing;
        int motion;
        int32_t next;
    } chain[]
        = { { kStateAttack, kMotionSwing1, kStateSwing2 }, { kStateSwing2, kMotionSwing2, kStateSwing3 } };
    for (const auto& c : chain) {
        Frame(10);
        // Guards the set-up: with 0.2 s or less left the press would be dropped, and the test
        // would no longer measure chaining.
        ASSERT_GT(Remaining(p, c.motion), 0.2f);
        p.Attack();
        EXPECT_EQ(p.comboRequest, 1);
        float before = Remaining(p, c.motion);
        // Keeps the time left in the last frame of the old swing. Together with the value after
        // the change it shows that the switch falls in the first frame at or below 0.3 s, not at
        // the moment of the press.
        while (p.state == c.swing) {
            before = Remaining(p, c.motion);
            Frame();
        }
        ASSERT_EQ(p.state, c.next);
        EXPECT_GT(before, 0.3f);
        EXPECT_LE(Remaining(p, c.motion), 0.3f);
        EXPECT_EQ(p.comboRequest, 0);
        Frame();
        EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/sword.ogg" });
    }
    // The first swing had serial 0, so the third has 2.
    EXPECT_EQ(p.status.attackSerial, 2);
    // The third swing ends the combo: a press during it chains nothing.
    Frame(10);
    p.Attack();
    RunWhile(p, kStateSwing3);
    // The last swing is cut when 0.05 s or less remain, without waiting for zero, and passes
    // through the return state instead of going straight to idle.
    EXPECT_LE(Remaining(p, kMotionSwing3), 0.05f);
    EXPECT_EQ(p.state, kStatePlayerRestore);
    EXPECT_EQ(p.attacking, 0);
    EXPECT_EQ(p.waitTimer, 10);
    Frame();
    EXPECT_EQ(p.state, kStateIdle);
    // Longer than the wait of 10, so a press that was only delayed would start a swing and raise
    // the serial.
    Frame(30);
    EXPECT_EQ(p.state, kStateIdle);
    EXPECT_TRUE(sounds.Take().empty());
    EXPECT_EQ(p.status.attackSerial, 2);
}

TEST_F(Player, ALatePressIsDropped)
{
    cPlayer& p = Hero();
    p.Attack();
    Frame();
    while (Remaining(p, kMotionSwing1) > 0.2f)
        Frame();
    p.Attack();
    // The press is noted at first; only the next frame sees that too little time is left and
    // clears it.
    EXPECT_EQ(p.comboRequest, 1);
    Frame();
    EXPECT_EQ(p.comboRequest, 0);
    RunWhile(p, kStateAttack);
    EXPECT_EQ(p.state, kStateIdle);
    EXPECT_EQ(p.waitTimer, 15);
    // A single sound shows that no second swing began.
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/sword.ogg" });
    // The wait after a swing holds walking and turning back.
    p.Walk(1.5f);
    EXPECT_EQ(p.state, kStateIdle);
}

TEST_F(Player, TheSpecialAttackCostsItsSpAndCancelsASwing)
{
    cPlayer& p = Hero();
    // Skill 3 costs 5 SP, so 4 are too few, and skill 0 has no special at all. Flinching and the
    // return state refuse it even with enough SP; idle, walking and a swing allow it.
    struct Case {
        int32_t skill;
        int32_t sp;
        int32_t state;
        bool starts;
    } cases[] = { { 0, 50, kStateIdle, false }, { 3, 4, kStateIdle, false }, { 3, 5, kStateFlinch, false },
        { 3, 5, kStatePlayerRestore, false }, { 3, 5, kStateIdle, true }, { 3, 5, kStateWalked, true },
        { 3, 5, kStateSwing3, true } };
    for (const Case& c : cases) {
        p.status.skillLevel = c.skill;
        p.status.sp = c.sp;
        p.state = c.state;
        p.StartSpecial();
        EXPECT_EQ(p.state == kStateMove, c.starts) << c.skill << " " << c.sp << " " << c.state;
        // A refused special must leave the SP untouched.
        EXPECT_EQ(p.status.sp, c.starts ? 0 : c.sp);
    }
    // From the second swing, with skill 2 (cost 4, factor 1.3).
    GetProgressRecord().data.equipmentLevels[0] = 2;
    p.LoadStats();
    p.status.sp = 9;
    p.state = kStateIdle;
    // The state was written by hand in the loop above, so its step is put back by hand as well.
    p.step = 0;
    p.Attack();
    Frame(10);
    p.Attack();
    RunWhile(p, kStateAttack);
    ASSERT_EQ(p.state, kStateSwing2);
    Frame(5);
    // Leaves a combo request pending to show that the special clears it; otherwise a swing could
    // follow the lunge.
    p.Attack();
    p.StartSpecial();
    EXPECT_EQ(p.state, kStateMove);
    // 9 less the cost of 4.
    EXPECT_EQ(p.status.sp, 5);
    EXPECT_EQ(p.comboRequest, 0);
    sounds.Take();
    const dx::Vec4 before = p.position;
    Frame();
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/sword.ogg" });
    EXPECT_EQ(p.status.specialFlag, 1);
    EXPECT_FLOAT_EQ(p.status.damageFactor, 1.3f);
    EXPECT_EQ(p.weapon->locus.colour, kSpecialTrailColour);
    EXPECT_EQ(p.instance->currentMotion, kMotionSpecial);
    RunWhile(p, kStateMove);
    EXPECT_EQ(p.state, kStatePlayerRestore);
    EXPECT_EQ(p.status.specialFlag, 0);
    EXPECT_EQ(p.weapon->locus.colour, kSwingTrailColour);
    // The lunge of 10 units forward (-z at yaw 0).
    EXPECT_NEAR(p.position.z, before.z - 10, 1e-3);
}

TEST_F(Player, SpecialHitsAreRoundedUpByTheFactorAndNeverCritical)
{
    cPlayer& p = Hero();
    GetProgressRecord().data.equipmentLevels[0] = 3; // factor 1.45
    // With a 30 % chance, 40 ordinary hits would show no critical only about once in 1.5 million
    // runs (0.7 to the power of 40), so a critical special would be caught.
    GetProgressRecord().data.equipmentLevels[2] = 10; // 30 % critical
    GetProgressRecord().status.attack = 110;
    p.LoadStats();
    // Set directly, since no frame runs here to start a special attack.
    p.status.specialFlag = 1;
    for (int i = 0; i < 40; ++i) {
        cChara& m = AddMonster(12, { 0, 0, 0, 1 }); // defence 25: d = 85, s = 17
        p.status.attackSerial = i;
        m.SetHitBy(&p.status);
        m.TakeDamage({ 1, 0, 0, 1 });
        // 345 is the full HP of row 12, and each hit meets a new monster.
        const int32_t dealt = 345 - m.status.hp;
        // Damage before the factor lies between 85 - 17 = 68 and 85. Times 1.45 that is 98.6 to
        // 123.25, rounded up to 99 and 124.
        EXPECT_GE(dealt, static_cast<int32_t>(std::ceil(68 * 1.45f)));
        EXPECT_LE(dealt, static_cast<int32_t>(std::ceil(85 * 1.45f)));
        EXPECT_EQ(CountEffects(kEffectCriticalNumber), 0);
    }
}

TEST_F(Player, TheAttackSerialCountsPerSwingAndWrapsAfter20001)
{
    cPlayer& p = Hero();
    for (int32_t serial : { 20000, 20001 }) {
        p.status.attackSerial = serial;
        // Clears the wait left by the previous case's swing, so both cases start alike.
        p.waitTimer = 0;
        p.state = kStateIdle;
        p.Attack();
        Frame();
        // 20001 is still a valid serial; only the swing after it starts again at 0.
        EXPECT_EQ(p.status.attackSerial, serial == 20000 ? 20001 : 0);
        RunWhile(p, kStateAttack);
    }
}

TEST_F(Player, AHitGivesThirtyInvincibleFramesAndEndsAComboRequest)
{
    cPlayer& p = Hero();
    // A bare status is enough as the attacker; no monster object has to exist.
    CharaStatus monster;
    monster.attack = 30;
    p.Attack();
    Frame(3);
    sounds.Take();
    p.comboRequest = 1;
    p.SetHitBy(&monster);
    p.TakeDamage({ 0, 0, 1, 1 });
    EXPECT_EQ(p.state, kStateFlinch);
    EXPECT_EQ(p.comboRequest, 0);
    EXPECT_EQ(p.attacking, 0);
    EXPECT_EQ(p.invincibleFrames, 30);
    // Attack 30 against defence 5: 20 to 25.
    const int32_t hp = p.status.hp;
    EXPECT_GE(hp, 45 - 25);
    EXPECT_LE(hp, 45 - 20);
    EXPECT_EQ(CountEffects(kEffectSlashHit2), 1);
    int32_t shown = 0;
    EXPECT_EQ(CountEffects(kEffectDamageNumber, &shown), 1);
    // The number shown is negative: a hit of 22 leaves 23 HP and shows -22.
    EXPECT_EQ(shown, hp - 45);
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/Dame.ogg" });
    // The same monster swing 20 frames later is ignored; after the 30 frames it lands.
    Frame(20);
    p.TakeDamage({ 0, 0, 1, 1 });
    EXPECT_EQ(p.status.hp, hp);
    // Uses up the rest of the 30 invincible frames while the flinch is still running.
    Frame(10);
    EXPECT_EQ(p.state, kStateFlinch);
    // The flinch ends in the return state with 15 invincible frames, then idle.
    RunWhile(p, kStateFlinch);
    EXPECT_EQ(p.state, kStatePlayerRestore);
    EXPECT_EQ(p.invincibleFrames, 15);
    Frame();
    EXPECT_EQ(p.state, kStateIdle);
    p.invincibleFrames = 0;
    // The attacker's status has not changed since the first hit, yet this one lands: the player is
    // protected by the invincible frames, not by remembering the swing.
    p.TakeDamage({ 0, 0, 1, 1 });
    EXPECT_LT(p.status.hp, hp);
    // The record follows only with the next frame's update.
    EXPECT_EQ(GetProgressRecord().status.hp, hp);
    Frame();
    EXPECT_EQ(GetProgressRecord().status.hp, p.status.hp);
}

TEST_F(Player, AtZeroHpThePlayerIsKnockedDownAndStaysDownWithoutRewards)
{
    cPlayer& p = Hero();
    CharaStatus monster;
    // 100 against defence 5 deals 76 to 95, more than the 45 HP whatever the draw.
    monster.attack = 100;
    p.SetHitBy(&monster);
    const dx::Vec4 start = p.position;
    p.TakeDamage({ 1, 0, 0, 1 });
    ASSERT_LE(p.status.hp, 0);
    EXPECT_EQ(p.state, kStateKnockDown);
    Frame();
    EXPECT_EQ(GetProgressRecord().status.hp, p.status.hp);
    RunWhile(p, kStateKnockDown);
    EXPECT_EQ(p.state, kStateDying);
    EXPECT_EQ(p.invincibleFrames, 500);
    // The knock-down carries the player 20 units along the direction of the hit, here +x.
    EXPECT_NEAR(p.position.x, start.x + 20, 1e-3);
    Frame(100);
    EXPECT_EQ(p.state, kStateDying);
    // A dead player gets none of a monster's ending: no banish effect, no coins, no experience and
    // no fading out.
    EXPECT_EQ(CountEffects(kEffectBanish), 0);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(GetProgressRecord().status.exp, 0);
    EXPECT_EQ(p.instance->colour.w, 1.0f);
}

TEST_F(Player, StatsComeFromTheRecordWithEquipmentLevelsHeldInTheTable)
{
    // Levels are held between 0 and 10: skill 12 counts as 10, speed -3 as 0. The values fit a
    // factor of 1 + 0.15 per level, a swing time of 1 - 0.04 per level and a critical rate of 2 +
    // 2.8 per level, so level 9 gives 27.2.
    struct Case {
        int32_t skill, speed, critical;
        float factor, swing, rate;
    } cases[] = { { 0, 0, 0, 1.0f, 1.0f, 2.0f }, { 1, 5, 9, 1.15f, 0.8f, 27.2f },
        { 12, -3, 10, 2.5f, 1.0f, 30.0f }, { -50, 99, -1, 1.0f, 0.6f, 2.0f } };
    ProgressRecord& record = GetProgressRecord();
    record.status.hp = 33;
    record.status.sp = 7;
    record.status.attack = 44;
    record.status.defence = 9;
    for (const Case& c : cases) {
        record.data.equipmentLevels[0] = c.skill;
        record.data.equipmentLevels[1] = c.speed;
        record.data.equipmentLevels[2] = c.critical;
        // The constructor itself reads the record, so a new player is built for each case.
        cPlayer p;
        EXPECT_FLOAT_EQ(p.specialFactor, c.factor) << c.skill;
        EXPECT_FLOAT_EQ(p.status.damageFactor, c.factor) << c.skill;
        EXPECT_FLOAT_EQ(p.motionTime, c.swing) << c.speed;
        EXPECT_FLOAT_EQ(p.status.criticalRate, c.rate) << c.critical;
        EXPECT_GE(p.status.skillLevel, 0);
        EXPECT_LE(p.status.speedLevel, 10);
        EXPECT_EQ(p.status.hp, 33);
        EXPECT_EQ(p.status.sp, 7);
        EXPECT_EQ(p.status.attack, 44);
        EXPECT_EQ(p.status.defence, 9);
        // The maximum does not follow the record's current HP of 33.
        EXPECT_EQ(p.status.maxHp, 45);
    }
}

TEST_F(Player, FromLevelTwoOnTheStatusIsReloadedEveryFrame)
{
    cPlayer& p = Hero();
    ProgressRecord& record = GetProgressRecord();
    record.status.attack = 77;
    Frame();
    // At level index 0 the new attack of 77 is ignored and the player keeps the value already
    // loaded.
    EXPECT_EQ(p.status.attack, 20);
    // The index counts from 0, so 1 is level two.
    record.status.levelIndex = 1;
    Frame();
    EXPECT_EQ(p.status.attack, 77);
    record.status.attack = 78;
    Frame();
    EXPECT_EQ(p.status.attack, 78);
    // What the player writes back.
    p.rotation.y = 0.5f;
    Frame();
    EXPECT_EQ(record.status.livePosition.x, p.position.x);
    EXPECT_EQ(record.status.liveRotation.y, 0.5f);
    EXPECT_EQ(record.status.liveCentre.x, p.centre.x);
}

TEST_F(Player, FallingOutOfAQuestIsADeathAndOutOfTownAReturnToTheStart)
{
    // Carrying the sword marks a quest here; the town player below has none.
    cPlayer& quest = Hero(true);
    quest.position.y = -150;
    Frame();
    EXPECT_EQ(quest.state, kStateDying);
    EXPECT_EQ(quest.status.hp, 0);
    EXPECT_EQ(GetProgressRecord().status.hp, 0);
    ClearObjectList(charas);

    // The death wrote 0 HP into the record, from which the next player is loaded.
    GetProgressRecord().status.hp = 45;
    cPlayer& town = Hero(false);
    town.rotation.y = 1.0f;
    // Away from the start in x and z too, so that the return must restore the whole position as
    // well as the heading.
    town.position = { 300, -150, 40, 1 };
    Frame();
    EXPECT_EQ(town.state, kStateIdle);
    EXPECT_EQ(town.position.x, 10);
    EXPECT_EQ(town.position.z, 10);
    EXPECT_EQ(town.rotation.y, 0.0f);
    EXPECT_EQ(town.status.hp, 45);
    // After the return the player must stand on the floor and not go on falling.
    Frame(5);
    EXPECT_EQ(town.state, kStateIdle);
    EXPECT_NEAR(town.position.y, 0, 1e-3);
}

TEST_F(Player, TheSwordFollowsTheHandAndDealsHitsOnlyWhileSwinging)
{
    cPlayer& p = Hero();
    const FrameMatrixEntry* hand = p.instance->FindFrameMatrix(kHandJoint);
    ASSERT_NE(hand, nullptr);
    Frame();
    // Compared byte for byte: the sword and its hit box take over the hand's matrix unchanged,
    // both from the same frame.
    EXPECT_EQ(std::memcmp(&p.weapon->work2, hand->matrix, sizeof(dx::Matrix)), 0);
    EXPECT_EQ(std::memcmp(&p.weapon->obb.work2, hand->matrix, sizeof(dx::Matrix)), 0);
    EXPECT_EQ(p.weapon->obb.enabled, 0);
    const int32_t trail = p.weapon->locus.count;
    p.Attack();
    Frame(2);
    EXPECT_EQ(p.weapon->obb.enabled, 1);
    EXPECT_GT(p.weapon->locus.count, trail);
    RunWhile(p, kStateAttack);
    // The box is switched off in the frame after the swing, not in the one that ends it.
    Frame();
    EXPECT_EQ(p.weapon->obb.enabled, 0);
}

TEST_F(Player, MissingJointsAreReportedAndLeaveTheSwordInPlace)
{
    testing::internal::CaptureStderr();
    // One joint is missing from the player model and two from the sword; each must be named in the
    // messages given during set-up.
    cPlayer& p = AddPlayer({ 0, 0, 0, 1 }, true, kHandlessPlayerModel, kJointlessSwordModel);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("handend2_XM_Joint"), std::string::npos) << err;
    EXPECT_NE(err.find("topend_Joint"), std::string::npos) << err;
    EXPECT_NE(err.find("top_Joint"), std::string::npos) << err;
    p.Attack();
    // Enough frames for a whole swing, which must run to its end although the sword has no hand to
    // follow.
    Frame(80);
    EXPECT_EQ(p.state, kStateIdle);
    const dx::Matrix identity = dx::Matrix::Identity();
    // With no hand matrix to copy, the sword keeps its identity matrix, and no trail points are
    // added.
    EXPECT_EQ(std::memcmp(&p.weapon->work2, &identity, sizeof identity), 0);
    EXPECT_EQ(p.weapon->locus.count, 0);
}

TEST_F(Player, LandingEndsAJumpThroughTheReturnState)
{
    cPlayer& p = Hero();
    p.Jump();
    EXPECT_EQ(p.state, kStateInAir);
    EXPECT_FLOAT_EQ(p.GetExtraVelocity().y, 5.0f);
    int frames = 0;
    while (p.state == kStateInAir && frames < 100) {
        Frame();
        ++frames;
    }
    // Landing also clears the upward velocity; the return state then lasts a single frame.
    EXPECT_EQ(p.state, kStatePlayerRestore);
    EXPECT_EQ(p.GetExtraVelocity().y, 0.0f);
    Frame();
    EXPECT_EQ(p.state, kStateIdle);
    // Turning toward a heading takes the default ten frames.
    p.TurnToward({ 0, 1.0f, 0, 1 });
    EXPECT_EQ(p.turnFramesLeft, 10);
    Frame(10);
    // Exact equality needs the turn to finish on the target itself, as ten added steps of 0.1 in
    // float would miss 1.0 slightly.
    EXPECT_EQ(p.rotation.y, 1.0f);
}

} // namespace
