/*
 * Drives one character at a time through the fixture's frame loop and checks how its state,
 * timers, position and rotation develop. A test starts a reaction or command, steps Frame or
 * FramesInState, then compares exact frame counts, so one additional frame before a check changes
 * its numbers. Damage takes two calls: SetHitBy names the attacker's status and TakeDamage then
 * applies the reaction with the hit direction. Effects, sounds, dropped items and the progress
 * record are shared between steps, which is why some tests empty them before counting again.
 */
#include "world/geometry.h"
#include "world_fixture.h"

#include <cmath>
#include <limits>

namespace {

using namespace worldtest;

constexpr float kDegree = kPi / 180.0f;

class Chara : public WorldFixture {
protected:
    // A monster of row 0 (HP 45, defence 10) standing at (50, 0, 50) without AI.
    cChara& Monster()
    {
        cChara& c = AddMonster(0, { 50, 0, 50, 1 });
        // Cleared before the first frame, so that the AI cannot move or turn the monster ahead of
        // the test's own commands.
        c.aiKind = 0;
        Frame();
        return c;
    }
    // An attacker's status for one swing.
    CharaStatus Swing(int32_t attack, int32_t serial)
    {
        // Only the attack and the serial are set. Against defence 10 an attack of 20 leaves a
        // difference of 10, of which the spread takes 8 to 10. The serial identifies the swing: a
        // second hit with the same number is ignored.
        CharaStatus s;
        s.attack = attack;
        s.attackSerial = serial;
        return s;
    }
};

TEST_F(Chara, ATurnTakesTheShorterWayAndEndsExactlyOnItsTarget)
{
    cChara& c = Monster();
    c.rotation = { 0, 170 * kDegree, 0, 1 };
    // From 170 to -170 degrees the direct difference is -340, so the turn goes +20 instead and the
    // target is stored unwrapped as 190. A frame count of 0 gives ten frames here, hence 2 degrees
    // per frame.
    c.TurnTo({ 0, -170 * kDegree, 0, 1 }, 0);
    EXPECT_EQ(c.turnFramesLeft, 10);
    EXPECT_NEAR(c.turnTarget.y, 190 * kDegree, 1e-5);
    for (int frame = 1; frame <= 9; ++frame) {
        Frame();
        EXPECT_NEAR(c.rotation.y, (170 + 2 * frame) * kDegree, 1e-4) << frame;
    }
    // The tenth frame must land on the target itself, not on a sum of ten rounded steps; that is
    // why this comparison is exact while the nine before it have a tolerance.
    Frame();
    EXPECT_EQ(c.rotation.y, c.turnTarget.y);
    // The same target again is ignored, even after something else turned the character.
    c.rotation.y = 1.0f;
    c.TurnTo({ 0, 0.5f, 0, 1 }, 4);
    Frame(4);
    EXPECT_EQ(c.rotation.y, 0.5f);
    c.rotation.y = 1.0f;
    // The rotation was changed by hand, which leaves turnTarget at 0.5. The request is compared
    // with that stored target and not with the current rotation, so no turn starts.
    c.TurnTo({ 0, 0.5f, 0, 1 }, 4);
    EXPECT_EQ(c.turnFramesLeft, 0);
}

TEST_F(Chara, TurnsAreRefusedWhileReactingAttackingOrWaiting)
{
    cChara& c = Monster();
    struct Case {
        const char* what;
        int32_t state;
        uint8_t attacking;
        int32_t wait;
    } cases[] = { { "flinching", kStateFlinch, 0, 0 }, { "knocked down", kStateKnockDown, 0, 0 },
        { "getting up", kStateGetUp, 0, 0 }, { "attacking", kStateIdle, 1, 0 },
        { "waiting", kStateIdle, 0, 3 } };
    // All three fields are written in each round, so a single reason for refusal is active at a
    // time. No frame runs in between that could change them.
    for (const Case& k : cases) {
        c.state = k.state;
        c.attacking = k.attacking;
        c.waitTimer = k.wait;
        c.TurnTo({ 0, 1.25f, 0, 1 }, 0);
        EXPECT_LE(c.turnFramesLeft, 0) << k.what;
        // A refused target must not be stored either: repeating a stored target is ignored, so the
        // same request would also fail once the character is free again.
        EXPECT_NE(c.turnTarget.y, 1.25f) << k.what;
    }
}

TEST_F(Chara, RotationsThatAreHugeOrNotANumberTurnLikeAnyOther)
{
    // Near 1e30 neighbouring floats lie far more than a full turn apart, so subtracting 2 pi
    // changes nothing and a wrap by repeated subtraction would never end. NaN survives arithmetic
    // and fails every ordered comparison.
    for (float bad : { 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN() }) {
        cChara& c = Monster();
        Place(c, c.position, { bad, bad, bad, 1 });
        c.TurnTo({ 0, 0.5f, 0, 1 }, 0);
        Frame(10);
        EXPECT_EQ(c.rotation.y, 0.5f) << bad;
        EXPECT_EQ(c.rotation.x, 0.0f) << bad;
        // Walking afterwards shows that nothing left over from the bad angles reaches the
        // position.
        c.Walk(1.0f);
        Frame();
        EXPECT_TRUE(std::isfinite(c.position.x) && std::isfinite(c.position.z)) << bad;
    }
}

TEST_F(Chara, OneSwingDamagesOnceAndInvincibilityBlocksTheNext)
{
    cChara& c = Monster();
    const CharaStatus first = Swing(20, 5);
    c.SetHitBy(&first);
    c.TakeDamage({ 1, 0, 0, 1 });
    const int32_t hp = c.status.hp;
    // 20 against 10 takes 8 to 10 points, so 35 to 37 of the 45 remain.
    EXPECT_GE(hp, 45 - 10);
    EXPECT_LE(hp, 45 - 8);
    EXPECT_EQ(c.state, kStateFlinch);
    EXPECT_EQ(c.invincibleFrames, 15);
    EXPECT_EQ(c.status.lastHitSerial, 5);
    EXPECT_EQ(CountEffects(kEffectSlashHit), 1);
    int32_t shown = 0;
    EXPECT_EQ(CountEffects(kEffectHitNumber, &shown), 1);
    // The number effect carries the damage as a negative value: with 37 HP left it is -8.
    EXPECT_EQ(shown, hp - 45);
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/Hit.ogg" });
    // Another swing inside the 15 frames, and the same swing after them: both ignored.
    const CharaStatus second = Swing(20, 6);
    Frame(14);
    c.SetHitBy(&second);
    c.TakeDamage({ 1, 0, 0, 1 });
    EXPECT_EQ(c.status.hp, hp);
    // Long enough to outlast the flinch and its invincible frames, so only the serial can block
    // now. It does because the blocked swing 6 did not replace the 5 in lastHitSerial.
    Frame(40);
    c.SetHitBy(&first);
    c.TakeDamage({ 1, 0, 0, 1 });
    EXPECT_EQ(c.status.hp, hp);
    EXPECT_EQ(c.state, kStateIdle);
    // A hit without a hit-by record only flinches.
    c.SetHitBy(nullptr);
    c.TakeDamage({ 0, 0, 1, 1 });
    EXPECT_EQ(c.status.hp, hp);
    EXPECT_EQ(c.state, kStateFlinch);
}

// A critical hit takes the whole attack through the defence and shows the yellow critical
// number; it clears the defender's flag, so that the next hit shows a plain number again.
TEST_F(Chara, ACriticalHitShowsTheCriticalNumberAndTheNextHitAPlainOne)
{
    cChara& c = Monster();
    CharaStatus critical = Swing(20, 1);
    critical.criticalRate = 101.0f; // rand() % 101 always lies below it
    c.SetHitBy(&critical);
    c.TakeDamage({ 1, 0, 0, 1 });
    EXPECT_EQ(c.status.hp, 45 - 20) << "defence 10 is not taken off";
    EXPECT_EQ(c.status.criticalFlag, 0);
    int32_t shown = 0;
    EXPECT_EQ(CountEffects(kEffectCriticalNumber, &shown), 1);
    EXPECT_EQ(shown, -20);
    EXPECT_EQ(CountEffects(kEffectHitNumber), 0);
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/tm2_hit002.ogg" }) << "the critical sound only";

    Frame(40); // past the flinch and its invincible frames
    // The critical number lives longer than the 40 frames just stepped, so without clearing the
    // list it would still be counted below.
    GetEffectList().Clear();
    const CharaStatus plain = Swing(20, 2);
    c.SetHitBy(&plain);
    c.TakeDamage({ 1, 0, 0, 1 });
    // 25 HP were left and the spread takes at least 8, so at most 17 remain.
    EXPECT_LE(c.status.hp, 25 - 8);
    EXPECT_EQ(CountEffects(kEffectCriticalNumber), 0);
    EXPECT_EQ(CountEffects(kEffectHitNumber), 1);
}

TEST_F(Chara, AFlinchRunsThirtyOneFramesBackAlongTheHitFacingIt)
{
    cChara& c = Monster();
    const dx::Vec4 start = c.position;
    // No hit-by record is set, so this is the pure reaction without damage.
    c.TakeDamage({ 1, 0, 0, 1 });
    EXPECT_EQ(FramesInState(c), 31);
    EXPECT_EQ(c.state, kStateRestore);
    EXPECT_EQ(c.invincibleFrames, 5);
    EXPECT_EQ(c.waitTimer, 5);
    // The hit points along +x and pushes the character 5 units that way over the whole flinch.
    EXPECT_NEAR(c.position.x, start.x + 5, 1e-4);
    // It faces against the hit: its forward points along -x.
    EXPECT_NEAR(c.rotation.y, kPi / 2, 1e-5);
    Frame();
    EXPECT_EQ(c.state, kStateIdle);
}

TEST_F(Chara, AKnockDownLiesFortyFiveFramesThenGetsUpWithInvincibility)
{
    cChara& c = Monster();
    const dx::Vec4 start = c.position;
    c.KnockDown({ 0, 0, 1, 1 });
    EXPECT_EQ(c.invincibleFrames, 15);
    EXPECT_EQ(FramesInState(c), 31);
    EXPECT_EQ(c.state, kStateGetUp);
    EXPECT_NEAR(c.position.z, start.z + 20, 1e-4);
    // Lying for the 45 frames of the wait, then the 30 of the get-up motion, invincible all along.
    int frames = 0;
    // The limit of 200 ends the loop with a failed count if the state is never left.
    while (c.state == kStateGetUp && frames < 200) {
        Frame();
        ++frames;
        // The frame that leaves the state already sets the 15 frames checked below, so the value
        // 10 holds only while the state lasts.
        if (c.state == kStateGetUp) {
            ASSERT_EQ(c.invincibleFrames, 10) << frames;
        }
    }
    EXPECT_EQ(frames, 75);
    EXPECT_EQ(c.state, kStateRestore);
    EXPECT_EQ(c.invincibleFrames, 15);
    // Facing yaw 0 it gets up 5 units forward, along -z.
    EXPECT_NEAR(c.position.z, start.z + 15, 1e-4);
    Frame();
    EXPECT_EQ(c.state, kStateIdle);
    // A hit inside the 15 frames does nothing.
    c.TakeDamage({ 1, 0, 0, 1 });
    EXPECT_EQ(c.state, kStateIdle);
}

TEST_F(Chara, ACharacterOffTheGroundNeverGetsUp)
{
    cChara& c = Monster();
    // Without gravity, and with the vertical velocity added below, the character does not come to
    // rest on the ground.
    c.gravity = 0.0f;
    c.KnockDown({ 0, 0, 1, 1 });
    Frame(31);
    ASSERT_EQ(c.state, kStateGetUp);
    c.GetExtraVelocity().y = -0.05f;
    // 300 updates are four times the 75 frames a get-up takes on the ground. The step still being
    // 0 shows that the first step is what waits for ground contact.
    for (int i = 0; i < 300; ++i)
        c.Update();
    EXPECT_EQ(c.state, kStateGetUp);
    EXPECT_EQ(c.step, 0);
}

TEST_F(Chara, AMonsterAtZeroHpDiesWithItsRewardsAndRespawnsRefilled)
{
    cChara& c = Monster();
    // Moved away from its spawn point at (50, 0, 50), so that the return on respawn can be told
    // from staying put.
    c.position = { 40, 0, 60, 1 };
    const CharaStatus blow = Swing(500, 1);
    c.SetHitBy(&blow);
    c.TakeDamage({ 1, 0, 0, 1 });
    ASSERT_LE(c.status.hp, 0);
    // A lethal hit goes into the knock-down at once instead of a flinch; dying starts only when
    // the 31 frames are over.
    EXPECT_EQ(c.state, kStateKnockDown);
    EXPECT_EQ(FramesInState(c), 31);
    ASSERT_EQ(c.state, kStateDying);
    EXPECT_EQ(c.invincibleFrames, 500);
    // The knock-down carries it 20 units along the hit, from 40 to 60.
    EXPECT_NEAR(c.position.x, 60, 1e-4);
    // Removes the sounds of the hit, so that the next check sees only those of dying.
    sounds.Take();
    GetProgressRecord().status.exp = 0;

    // The rewards come on the first frame of dying, before the fade.
    Frame();
    EXPECT_EQ(CountEffects(kEffectBanish), 1);
    int32_t exp = 0;
    EXPECT_EQ(CountEffects(kEffectExpText, &exp), 1);
    EXPECT_EQ(exp, 5);
    EXPECT_EQ(sounds.Take(), std::vector<std::string> { "se/Banish.ogg" });
    EXPECT_EQ(GetProgressRecord().status.exp, 5);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(static_cast<cObjItem*>(items[0].object)->amount, 5);
    EXPECT_NEAR(static_cast<cObjItem*>(items[0].object)->position.x, c.position.x, 0.5f);
    // The 45-frame fade from opaque red to invisible, then dead.
    Frame(20);
    EXPECT_FLOAT_EQ(c.instance->colour.x, 1.0f);
    EXPECT_FLOAT_EQ(c.instance->colour.y, 0.0f);
    EXPECT_GT(c.instance->colour.w, 0.0f);
    EXPECT_LT(c.instance->colour.w, 1.0f);
    // With the 1 and 20 frames already stepped, dying lasts 47 frames.
    EXPECT_EQ(FramesInState(c), 26);
    EXPECT_EQ(c.state, kStateDead);
    EXPECT_EQ(c.dead, 1);
    EXPECT_EQ(c.instance->colour.w, 0.0f);
    EXPECT_EQ(c.flags & kDrawnFlag, 0u);
    EXPECT_EQ(c.nameLabel.shown, 0);

    // Not a target: the object list starts the respawn.
    c.StartRespawn();
    const int32_t wait = c.waitTimer;
    EXPECT_GE(wait, 800);
    EXPECT_LE(wait, 1999);
    // HP and position are restored by the call itself, while the character is still hidden and
    // waiting.
    EXPECT_EQ(c.status.hp, 45);
    EXPECT_EQ(c.position.x, 50);
    EXPECT_EQ(c.position.z, 50);
    EXPECT_EQ(FramesInState(c), wait + 46);
    EXPECT_EQ(c.state, kStateIdle);
    EXPECT_EQ(c.dead, 0);
    EXPECT_NE(c.flags & kDrawnFlag, 0u);
    EXPECT_EQ(c.nameLabel.shown, 1);
    EXPECT_EQ(c.instance->colour.w, 1.0f);
    // The 100 invincible frames start when the wait ends, and the 46 frames of reappearing have
    // used part of them: 54 remain.
    EXPECT_EQ(c.invincibleFrames, 100 - 46);
    EXPECT_EQ(GetProgressRecord().status.exp, 5);
}

TEST_F(Chara, FallingOutOfTheWorldDiesOnceWithRewardsEvenMidReaction)
{
    cChara& c = Monster();
    // Starts a flinch, and one frame brings it to step 1, so the fall interrupts a reaction
    // already under way.
    c.TakeDamage({ 1, 0, 0, 1 });
    Frame();
    ASSERT_EQ(c.step, 1);
    c.position.y = 150;
    Frame();
    EXPECT_EQ(c.state, kStateDying);
    Frame();
    EXPECT_EQ(CountEffects(kEffectBanish), 1);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(GetProgressRecord().status.exp, 5);
    // Far more than the 47 frames of dying. The character stays dead because nothing here calls
    // StartRespawn, and item and EXP counts must not grow.
    Frame(200);
    EXPECT_EQ(c.state, kStateDead);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(GetProgressRecord().status.exp, 5);
}

TEST_F(Chara, AGoneCharacterDoesNotMoveAtAll)
{
    cChara& c = AddMonster(5, { 10, 0, 10, 1 }, true);
    Frame();
    c.state = kStateGone;
    // Velocity and a pending turn are both set, so a movement or turn step that still ran would
    // show in the values below.
    c.velocity = { 3, 3, 3, 1 };
    c.turnFramesLeft = 5;
    const dx::Vec4 label = c.nameLabel.position;
    const dx::Vec4 shadow = c.shadow.position;
    const dx::Vec4 at = c.position;
    Frame(10);
    EXPECT_EQ(c.position.x, at.x);
    EXPECT_EQ(c.position.y, at.y);
    EXPECT_EQ(c.turnFramesLeft, 5);
    EXPECT_EQ(c.nameLabel.position.y, label.y);
    EXPECT_EQ(c.shadow.position.y, shadow.y);
}

TEST_F(Chara, LabelsAndShadowFollowTheCharacter)
{
    cChara& c = AddMonster(5, { 10, 0, 10, 1 }, true);
    c.aiKind = 0;
    Frame(2);
    EXPECT_EQ(c.nameLabel.glyphs.size(), 13u); // "パンプキンソーサラーＬＶ１"
    EXPECT_EQ(c.nameLabel.glyphs[0]->color, 0xFFFF0000u);
    ASSERT_EQ(c.targetLabel.glyphs.size(), 6u);
    EXPECT_EQ(c.targetLabel.glyphs[0]->color, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(c.nameLabel.position.y, c.centre.y + c.height);
    EXPECT_FLOAT_EQ(c.targetLabel.position.y, c.centre.y + c.height + 2.5f);
    // The shadow has its own height and is laid flat by a quarter turn about x; billboarding is
    // off, as it would turn the quad to the camera.
    EXPECT_FLOAT_EQ(c.shadow.position.y, 0.5f);
    EXPECT_EQ(c.shadow.billboard, 0);
    EXPECT_FLOAT_EQ(c.shadow.rotation.x, kPi / 2);
    EXPECT_EQ(c.shadow.color >> 24, 128u);
}

TEST_F(Chara, ScriptedMovesAndMotionsEndInIdle)
{
    cChara& c = Monster();
    c.MoveTo({ 50, 0, 30, 1 }, 20);
    EXPECT_EQ(c.state, kStateMove);
    // The tween's delay of 0 holds it one frame, then 20 points, then idle the frame after.
    EXPECT_EQ(FramesInState(c), 22);
    EXPECT_NEAR(c.position.z, 30, 1e-4);
    EXPECT_NEAR(c.turnTarget.y, 0, 1e-6);
    c.Dash(3);
    // The dash follows the facing left by the move, yaw 0 or -z, and covers 6 units from 30 to 24.
    EXPECT_EQ(FramesInState(c), 17);
    EXPECT_NEAR(c.position.z, 24, 1e-4);
    c.PlayMotion(kMotionAttack, 0.5f);
    EXPECT_EQ(FramesInState(c), 30);
    EXPECT_EQ(c.state, kStateIdle);
    // Held at 60 % of a one-second motion until the mode is switched off.
    c.SetMotionEndRatio(1, 0.6f);
    c.PlayMotionOnce(kMotionKnockDown, 1.0f);
    Frame(100);
    EXPECT_EQ(c.state, kStatePlayMotionOnce);
    EXPECT_EQ(c.instance->stopped, 1);
    // 1.0 minus 0.6 leaves 0.4; the tolerance allows for the motion stopping on a frame and not
    // exactly at the ratio.
    EXPECT_NEAR(c.instance->motions[kMotionKnockDown].remaining, 0.4f, 0.02f);
    // Switching the mode off releases the stopped motion, which then plays out and lets the state
    // end.
    c.SetMotionEndRatio(0, 0.0f);
    EXPECT_EQ(c.instance->stopped, 0);
    EXPECT_GE(FramesInState(c), 1);
    EXPECT_EQ(c.state, kStateIdle);
}

TEST_F(Chara, AStandingCharacterKeepsAHeadingOfItsYaw)
{
    cChara& c = Monster();
    c.gravity = 0.0f;
    c.rotation.y = 0.75f;
    for (const dx::Vec4& at :
        { dx::Vec4 { 50, 0, 50, 1 }, dx::Vec4 { 0.1f, 7, -3, 1 }, dx::Vec4 { -913, 4, 77, 1 } }) {
        c.position = at;
        // This update is left unchecked because the position has just jumped; from the next one on
        // the character stands still.
        c.Update();
        for (int i = 0; i < 5; ++i) {
            c.Update();
            ASSERT_NEAR(c.movementHeading.y, 0.75f, 1e-3) << at.x << ", update " << i;
        }
    }
    // At the world origin the quotient is 0 / 0.
    c.position = { 0, 0, 0, 1 };
    c.Update();
    c.Update();
    // NaN equals nothing, itself included, so this exact comparison also rules out a heading of
    // NaN.
    EXPECT_EQ(c.movementHeading.y, 0.75f);
}

TEST_F(Chara, CharactersWithoutMotionsOrWithoutAModelKeepRunning)
{
    // A model that failed to load: an instance without motions; its reactions end at once.
    auto* empty = new cChara;
    empty->AttachModel(gm().device, nullptr);
    // Frame updates the characters in this list, so one created by hand must be added to it.
    charas.push_back({ empty, kObjectChara, 0, 0 });
    empty->TakeDamage({ 1, 0, 0, 1 });
    Frame(3);
    EXPECT_EQ(empty->state, kStateIdle);
    empty->Attack();
    Frame(3);
    EXPECT_EQ(empty->state, kStateIdle);
    // No model at all: every handler runs, the reaction waits for a motion that never ends.
    auto* bare = new cChara;
    bare->gravity = 0.0f;
    charas.push_back({ bare, kObjectChara, 0, 0 });
    bare->TakeDamage({ 1, 0, 0, 1 });
    // About twice the 31 frames of a normal flinch, so the state is held and not merely late.
    Frame(60);
    EXPECT_EQ(bare->state, kStateFlinch);
}

} // namespace
