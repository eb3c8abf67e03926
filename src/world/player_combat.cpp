// The player's swings, special attack and reactions to hits.
#include "sound/sound_manager.h"
#include "world/effect_list.h"
#include "world/player.h"

namespace {

constexpr std::int32_t kLungeFrames = 5;
constexpr std::int32_t kLungeDelay = 10;
constexpr std::int32_t kFirstSwingWait = 15;
constexpr std::int32_t kSwingWait = 10;
// A combo request is dropped this close to the end of the motion, and chains when at most
// kComboChain remains. Both are compared with the motion's remaining time.
constexpr float kComboTooLate = 0.2f;
constexpr float kComboChain = 0.3f;
constexpr float kThirdSwingEnd = 0.05f;
constexpr std::int32_t kHitInvincible = 30;
constexpr std::int32_t kReactionWait = 5;
constexpr std::int32_t kReactionEndInvincible = 15;
constexpr std::int32_t kAttackSerialLimit = 20000;

// How a swing starts: the motion made one-shot, the one made to start without blend, the
// motion played, the lunge, and for the first swing and the special attack the trail colour
// and special flag.
struct SwingSetUp {
    std::int32_t state;
    std::int32_t oneShotMotion;
    std::int32_t unblendedMotion;
    std::int32_t motion;
    float lunge;
    // When false, the trail colour and special flag stay as the first swing set them.
    bool setsTrail;
    std::uint32_t trailColour;
    std::uint8_t special;
};

constexpr SwingSetUp kSwingSetUps[] = {
    { kStateAttack, kMotionSwing1, kMotionSwing2, kMotionSwing1, 3.0f, true, kSwingTrailColour, 0 },
    { kStateSwing2, kMotionSwing2, kMotionSwing2, kMotionSwing2, 3.0f, false, 0, 0 },
    { kStateSwing3, kMotionSwing3, kMotionSwing3, kMotionSwing3, 3.0f, false, 0, 0 },
    { kStateMove, kMotionSwing3, kMotionSpecial, kMotionSpecial, 10.0f, true, kSpecialTrailColour, 1 },
};

} // namespace

void cPlayer::Attack()
{
    // The step is not reset here: the swing's set-up runs only if it is already 0, as the swing
    // endings leave it.
    if (state == kStateIdle || state == kStateWalked)
        state = kStateAttack;
    else if (attacking)
        comboRequest = 1;
}

void cPlayer::StartSwing(std::int32_t swingState)
{
    for (const SwingSetUp& s : kSwingSetUps) {
        if (s.state != swingState)
            continue;
        PlaySe("se/sword.ogg");
        SetMotionOneShot(s.oneShotMotion, 0);
        SetMotionBlendTime(s.unblendedMotion, 0.0f);
        SetMotion(s.motion, motionTime);
        // The lunge target is fixed now, from where the player faces at the start of the swing.
        StartMoveTween(Ahead(s.lunge), kLungeFrames, kLungeDelay, 0);
        if (s.setsTrail) {
            if (weapon)
                weapon->locus.colour = s.trailColour;
            status.specialFlag = s.special;
        }
        CountAttackSerial();
        // Later frames then follow the lunge instead of setting the swing up again.
        step = 1;
    }
}

void cPlayer::CountAttackSerial()
{
    // The test comes before the increment, so 20000 still goes to 20001, and 20001 goes back to 0.
    status.attackSerial = status.attackSerial > kAttackSerialLimit ? 0 : status.attackSerial + 1;
}

void cPlayer::CheckCombo(std::int32_t next)
{
    if (!comboRequest || !instance)
        return;
    // The late test must come first, since a motion that is nearly over also meets the second one.
    // With 0.5 left the request waits, with 0.25 it chains, and with 0.1 it is dropped.
    if (MotionEndsWithin(kComboTooLate)) {
        comboRequest = 0;
    } else if (MotionRemaining() <= kComboChain) {
        state = next;
        // Makes the next frame set up the new swing. The attacking flag stays set, so the combo
        // runs on without a gap.
        step = 0;
        comboRequest = 0;
    }
}

void cPlayer::EndSwing()
{
    step = 0;
    attacking = 0;
    waitTimer = kSwingWait;
    EnterWithIdleMotion(kStatePlayerRestore, 0.0f);
}

bool cPlayer::StepSwingSetUp(std::int32_t swingState)
{
    if (step == 0) {
        StartSwing(swingState);
        // Ends the frame for the caller, so the motion just started is not tested for its end.
        return true;
    }
    ApplyMoveTween();
    return false;
}

void cPlayer::DoAttack()
{
    if (StepSwingSetUp(kStateAttack))
        return;
    if (MotionFinished()) {
        step = 0;
        attacking = 0;
        // Also makes the CheckCombo below return at once, so a finished swing cannot chain out of
        // idle.
        comboRequest = 0;
        waitTimer = kFirstSwingWait;
        state = kStateIdle;
    }
    CheckCombo(kStateSwing2);
}

void cPlayer::DoAttack2()
{
    if (StepSwingSetUp(kStateSwing2))
        return;
    if (MotionFinished())
        EndSwing();
    CheckCombo(kStateSwing3);
}

void cPlayer::DoAttack3()
{
    if (StepSwingSetUp(kStateSwing3))
        return;
    // Ends slightly before the motion does. There is no combo check, as no swing follows the
    // third.
    if (MotionEndsWithin(kThirdSwingEnd))
        EndSwing();
}

void cPlayer::DoSpecial()
{
    if (StepSwingSetUp(kStateMove))
        return;
    if (!MotionFinished())
        return;
    // The special's trail colour and flag are undone before the shared ending, which touches
    // neither.
    if (weapon)
        weapon->locus.colour = kSwingTrailColour;
    status.specialFlag = 0;
    EndSwing();
}

void cPlayer::StartSpecial()
{
    const std::int32_t cost = status.skillLevel + 2;
    // Swings are included, so the special can cut one short, but the special's own state is not,
    // so it cannot restart itself.
    const bool allowed = state == kStateIdle || state == kStateWalked || state == kStateAttack
        || state == kStateSwing2 || state == kStateSwing3;
    // At skill level 3 the cost is 5, so 4 SP are refused and 5 leave 0.
    if (status.sp < cost || status.skillLevel == 0 || !allowed)
        return;
    state = kStateMove;
    comboRequest = 0;
    // A swing that was cut short left the step at 1, which would skip the special's set-up.
    step = 0;
    status.sp -= cost;
}

void cPlayer::TakeDamage(const dx::Vec4& direction)
{
    if (invincibleFrames > 0)
        return;
    SpawnEffect(kEffectSlashHit2, centre);
    if (hitBy) {
        const std::int32_t v = status.ComputeDamage(*hitBy);
        // The result is added, so a hit that costs HP is a negative number.
        status.hp += v;
        GetEffectList().Spawn(kEffectDamageNumber, v, centre);
        if (status.hp <= 0) {
            // A deadly hit returns here and does not enter the flinch.
            KnockDown(direction);
            return;
        }
    }
    // Also reached when hitBy is null: the player then flinches without losing HP.
    EnterHitReaction(kStateFlinch, kHitInvincible, direction, false);
}

void cPlayer::DoFlinch()
{
    if (step == 0) {
        StartFlinch();
        step = 1;
        return;
    }
    ApplyMoveTween();
    if (MotionFinished())
        EndReaction(kStatePlayerRestore, kReactionWait, kReactionEndInvincible);
}

void cPlayer::DoGetUp()
{
    StepGetUp(kStatePlayerRestore);
}

void cPlayer::Land()
{
    // Only a player in the air changes state, so landing does not break off a swing; the vertical
    // speed is cleared either way.
    if (state == kStateInAir)
        EnterWithIdleMotion(kStatePlayerRestore, 0.0f);
    extraVelocity.y = 0.0f;
}
