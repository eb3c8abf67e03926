// The attack, the reactions to hits, death and the respawn of a character.
#include "world/chara.h"
#include "world/effect_list.h"
#include "world/geometry.h"
#include "world/object_item.h"
#include "world/progress_record.h"

namespace {

constexpr float kLungeDistance = 3.0f;
constexpr std::int32_t kLungeFrames = 5;
constexpr std::int32_t kLungeDelay = 10;
constexpr float kAttackLiveTime = 0.5f;
constexpr std::int32_t kAttackWait = 15;
constexpr float kReactionMotionTime = 0.5f;
constexpr float kFlinchDistance = 5.0f;
constexpr float kKnockDownDistance = 20.0f;
constexpr float kGetUpDistance = 5.0f;
constexpr std::int32_t kReactionFrames = 10;
constexpr std::int32_t kHitInvincible = 15;
constexpr std::int32_t kDyingInvincible = 500;
constexpr std::int32_t kLyingWait = 45;
constexpr std::int32_t kFadeFrames = 45;
constexpr std::int32_t kRespawnInvincible = 100;

} // namespace

void cChara::DoAttack()
{
    // The set-up returns at once, so ApplyMoveTween first reads the new path after a tween update.
    // The lunge itself starts only after its delay of 10 frames.
    if (step == 0) {
        SetMotionOneShot(kMotionAttack, 0);
        SetMotion(kMotionAttack, attackMotionTime);
        StartMoveTween(Ahead(kLungeDistance), kLungeFrames, kLungeDelay, 0);
        step = 1;
        return;
    }
    ApplyMoveTween();
    // With the default motion time of 0.6 s the sphere goes live about 0.1 s into the attack and
    // stays live to the end.
    if (MotionEndsWithin(kAttackLiveTime))
        spheres[kAttackSphere].enabled = 1;
    if (MotionFinished()) {
        step = 0;
        attacking = 0;
        waitTimer = kAttackWait;
        // No idle motion is set here; DoIdle does that in the next Dispatch, with its blend.
        state = kStateIdle;
    }
}

void cChara::SetHitBy(const CharaStatus* attacker)
{
    // The pointer is kept, not owned, and TakeDamage does not clear it, so the status must stay
    // valid until another call replaces it.
    hitBy = attacker;
}

void cChara::TakeDamage(const dx::Vec4& direction)
{
    if (invincibleFrames > 0 || dead)
        return;
    if (hitBy) {
        // A swing that overlaps the body for several frames counts once. Both serials start at -1,
        // so an attacker that never swings has no effect on a character not yet hit.
        if (status.lastHitSerial == hitBy->attackSerial)
            return;
        SpawnEffect(kEffectSlashHit, centre);
        const std::int32_t v = status.ComputeDamage(*hitBy);
        // The change is 0 or negative: 45 HP and a result of -15 leave 30. A result of 0 still
        // shows its number and leads to the flinch.
        status.hp += v;
        if (status.criticalFlag) {
            GetEffectList().Spawn(kEffectCriticalNumber, v, centre);
            status.criticalFlag = 0;
        } else {
            GetEffectList().Spawn(kEffectHitNumber, v, centre);
        }
        status.lastHitSerial = hitBy->attackSerial;
        if (status.hp <= 0) {
            KnockDown(direction);
            return;
        }
    }
    EnterHitReaction(kStateFlinch, kHitInvincible, direction, true);
}

void cChara::EnterHitReaction(
    std::int32_t reaction, std::int32_t invincible, const dx::Vec4& direction, bool restartStep)
{
    // A flinch starts afresh with each hit. A knock-down already running keeps its step, so
    // neither its motion nor its move restarts.
    if (restartStep || state != reaction)
        step = 0;
    state = reaction;
    attacking = 0;
    comboRequest = 0;
    invincibleFrames = invincible;
    knockDirection = direction;
}

void cChara::StartReactionMotion(std::int32_t motion, bool oneShot, const dx::Vec4& to)
{
    SetMotionBlendTime(motion, 0.0f);
    if (oneShot)
        SetMotionOneShot(motion, 0);
    SetMotion(motion, kReactionMotionTime);
    StartMoveTween(to, kReactionFrames, 0, 0);
}

void cChara::StartFlinch()
{
    StartReactionMotion(kMotionFlinch, false, Knocked(kFlinchDistance));
}

void cChara::DoFlinch()
{
    if (step == 0) {
        StartFlinch();
        // Looks from the knocked-back point toward the present position, which turns the character
        // against the knock, to where the hit came from. Rotation is written directly because
        // TurnTo refuses during a flinch.
        const dx::Vec4 r = AnglesToward(Knocked(1.0f), position);
        rotation = { 0.0f, r.y, 0.0f, r.w };
        step = 1;
        return;
    }
    ApplyMoveTween();
    if (MotionFinished())
        EndReaction(kStateRestore, 5, 5);
}

void cChara::KnockDown(const dx::Vec4& direction)
{
    if (invincibleFrames > 0)
        return;
    EnterHitReaction(kStateKnockDown, kHitInvincible, direction, false);
}

void cChara::DoKnockDown()
{
    if (step == 0) {
        StartReactionMotion(kMotionKnockDown, true, Knocked(kKnockDownDistance));
        step = 1;
        return;
    }
    ApplyMoveTween();
    if (!MotionFinished())
        return;
    // The next handler relies on step 0: DoDeath would otherwise skip its set-up, and StepGetUp
    // would skip its motion.
    step = 0;
    if (status.hp <= 0) {
        state = kStateDying;
        invincibleFrames = kDyingInvincible;
    } else {
        waitTimer = kLyingWait;
        state = kStateGetUp;
        invincibleFrames = kHitInvincible;
    }
}

void cChara::DoGetUp()
{
    StepGetUp(kStateRestore);
}

void cChara::StepGetUp(std::int32_t next)
{
    // Renewed every frame, so the character cannot be hurt while it lies or rises. Rising waits
    // for both the 45 lying frames and a landing, because only a vertical speed of exactly 0
    // passes.
    invincibleFrames = 10;
    if (extraVelocity.y != 0.0f || waitTimer > 0)
        return;
    if (step == 0) {
        StartReactionMotion(kMotionGetUp, true, Ahead(kGetUpDistance));
        step = 1;
        return;
    }
    ApplyMoveTween();
    if (MotionFinished())
        EndReaction(next, 5, kHitInvincible);
}

void cChara::DoDeath()
{
    // Runs once for each death, so the rewards are given once. A character that fell out of the
    // world comes through here too and gives the same rewards.
    if (step == 0) {
        colourTween.SetPath({ 1, 0, 0, 1 }, { 1, 0, 0, 0 }, kFadeFrames, 0);
        SpawnEffect(kEffectBanish, position);
        GetEffectList().Spawn(kEffectExpText, status.expReward, centre);
        SpawnItem(status.goldReward, position);
        GetProgressRecord().AddExp(status.expReward);
        step = 1;
        return;
    }
    if (colourTween.doneCounter > 0) {
        SetColourFromTween();
        return;
    }
    step = 0;
    state = kStateDead;
    // From here on TakeDamage ignores hits and FellOutOfWorld no longer reports the character.
    dead = 1;
    nameLabel.Hide();
    targetLabel.Hide();
    flags &= ~kDrawnFlag;
}

void cChara::DoRespawn()
{
    if (waitTimer > 0)
        return;
    if (step == 0) {
        // The count starts with the fade, so about 55 of the 100 frames are left when the 45-frame
        // fade ends.
        invincibleFrames = kRespawnInvincible;
        SetMotionBlendTime(kMotionIdle, 0.0f);
        SetMotion(kMotionIdle, kReactionMotionTime);
        colourTween.SetPath({ 0, 0, 0, 0 }, { 1, 1, 1, 1 }, kFadeFrames, 0);
        step = 1;
        return;
    }
    if (colourTween.doneCounter > 0) {
        SetColourFromTween();
        return;
    }
    nameLabel.Show();
    flags |= kDrawnFlag;
    step = 0;
    state = kStateIdle;
    dead = 0;
}
