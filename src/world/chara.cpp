/*
 * Advances one character by a frame. Update counts the timers down, steps the tweens, lets the
 * handler of the current state act, then adds physics and integrates. Calls such as Jump, MoveTo
 * and PlayMotion set a state and a motion, and later updates carry them out through Dispatch. The
 * handlers share step, waitTimer and the two tweens, so a state with a set-up phase has to be
 * entered with step 0. Velocity is a sum for one frame: Walk and ApplyPhysics add to it, and
 * Integrate applies and clears it.
 */
#include "world/chara.h"

#include "graphics/texture_manager.h"
#include "platform/os/crt_random.h"
#include "world/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWorldLimit = 100.0f;
constexpr float kIdleMotionTime = 0.5f;
constexpr float kWalkMotionTime = 0.5f;
constexpr float kJumpMotionTime = 0.3f;
constexpr float kIdleBlendTime = 0.3f;
constexpr float kMaxFallSpeed = -10.0f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kShadowLift = 0.5f;
constexpr float kTargetLabelRise = 2.5f;
constexpr std::int32_t kJumpWait = 5;

dx::Vec3 Xyz(const dx::Vec4& v)
{
    return { v.x, v.y, v.z };
}

// The angle whose cosine is the quotient. A quotient that rounding pushed past 1 (a
// character standing still) or that is not a number (a character at the origin) gives 0.
float SubtendedAngle(float quotient)
{
    if (std::isnan(quotient))
        return 0.0f;
    return std::acos(std::clamp(quotient, -1.0f, 1.0f));
}

} // namespace

TweenVec4 ToTween(const dx::Vec4& v)
{
    return { v.x, v.y, v.z, v.w };
}

dx::Vec4 FromTween(const TweenVec4& v)
{
    return { v.x, v.y, v.z, v.w };
}

cChara::cChara()
{
    // Gives 40 to 119, so characters created together need not start from the same count.
    aiThinkTimer = plat::CrtRand() % 80 + 40;
}

cChara::~cChara() = default;

void cChara::Update()
{
    if (state == kStateGone)
        return;
    StepTimers();
    // While attacking is 0 the sphere starts the frame switched off. DoAttack runs later, in
    // Dispatch, and switches it on again for the frames that hit.
    if (!attacking)
        spheres[kAttackSphere].enabled = 0;
    // The tweens step before Dispatch, so handlers read this frame's value. A tween started inside
    // a handler first moves in the next update.
    StepMoveTween();
    colourTween.FrameUpdate();
    UpdateLabel(nameLabel, height);
    UpdateShadow();
    if (target)
        UpdateLabel(targetLabel, height + kTargetLabelRise);
    cXmodel::Update(device);
    Dispatch();
    // Velocity added here still counts in this frame's Integrate, but a state set here waits for
    // the next Dispatch.
    if (aiKind != 0)
        RunAi();
    ApplyPhysics();
    Integrate();
    // Cleared after Dispatch and RunAi, so both can see a contact recorded since the last update.
    wallContact = 0;
    if (FellOutOfWorld())
        StartDying();
}

bool cChara::DispatchShared()
{
    switch (state) {
    case kStateIdle:
        DoIdle();
        return true;
    case kStateWalked:
        EndWalkedFrame();
        return true;
    case kStateFlinch:
        DoFlinch();
        return true;
    case kStateKnockDown:
        DoKnockDown();
        return true;
    case kStateGetUp:
        DoGetUp();
        return true;
    default:
        return false;
    }
}

// States without a case, such as kStateInAir and kStateDead, do nothing here; they last until
// something outside the dispatch, such as Land, changes them.
void cChara::Dispatch()
{
    if (DispatchShared())
        return;
    switch (state) {
    case kStateAttack:
        DoAttack();
        break;
    case kStateMove:
        DoMove();
        break;
    case kStatePlayMotion:
        DoPlayMotion();
        break;
    case kStatePlayMotionOnce:
        DoPlayMotionOnce();
        break;
    case kStateRestore:
        RestoreState();
        break;
    case kStateDying:
        DoDeath();
        break;
    case kStateRespawn:
        DoRespawn();
        break;
    default:
        break;
    }
}

void cChara::StepTimers()
{
    // The old count decides whether to turn, but StepTurn sees the lowered one: with 1 frame left
    // it runs at turnFramesLeft 0 and snaps to the target. The counters run on below 0, so test
    // them with > 0.
    const std::int32_t n = turnFramesLeft;
    turnFramesLeft = n - 1;
    if (n > 0)
        StepTurn();
    waitTimer -= 1;
    invincibleFrames -= 1;
}

void cChara::UpdateLabel(cTextPopup3D& label, float rise)
{
    label.SetPosition({ centre.x, centre.y + rise, centre.z, 1.0f });
    for (auto& glyph : label.glyphs)
        glyph->Update();
}

void cChara::UpdateShadow()
{
    // With centre.y 10 and height 8 the shadow lies at 2.5.
    shadow.position = { centre.x, centre.y - height + kShadowLift, centre.z, 1.0f };
    shadow.Update();
}

void cChara::Integrate()
{
    const dx::Vec3 p = Xyz(position);
    const dx::Vec3 q = Xyz(previousPosition);
    const float quotient = dx::Vec3Dot(p, q) / (dx::Vec3Length(p) * dx::Vec3Length(q));
    movementHeading.y = SubtendedAngle(quotient) + rotation.y;
    position.x += velocity.x;
    position.y += velocity.y;
    position.z += velocity.z;
    previousPosition = position;
    previousVelocity = velocity;
    velocity = { 0, 0, 0, 1 };
    UpdateWorldMatrix();
    obb.work2 = world;
    obb.UpdateWorld();
}

bool cChara::FellOutOfWorld() const
{
    // The dying state has to be excluded: StartDying resets step, so repeating it every frame
    // would run DoDeath's set-up, rewards included, again and again. The limit holds upward as
    // well as downward.
    return std::fabs(position.y) > kWorldLimit && state != kStateDying && !dead;
}

void cChara::StartDying()
{
    state = kStateDying;
    step = 0;
}

void cChara::TurnTo(const dx::Vec4& targetRotation, std::int32_t frames)
{
    if (attacking || state == kStateFlinch || state == kStateKnockDown || state == kStateGetUp
        || waitTimer > 0)
        return;
    rotation = NormalizeAngles(rotation);
    const dx::Vec4 t = NormalizeAngles(targetRotation);
    if ((t.x == turnTarget.x && t.y == turnTarget.y && t.z == turnTarget.z) || turnFramesLeft > 0)
        return;
    turnTarget = t;
    dx::Vec4 delta { turnTarget.x - rotation.x, turnTarget.y - rotation.y, turnTarget.z - rotation.z, t.w };
    const float degrees = delta.y * kDegreesPerRadian;
    // The shorter way comes from moving the target by a full circle: a difference of -340 degrees
    // becomes +20, or 2 degrees a frame over 10 frames. The rotation may end outside the
    // normalised range, which the next accepted TurnTo corrects first.
    if (degrees < -180.0f)
        turnTarget.y += kTwoPi;
    else if (degrees > 180.0f)
        turnTarget.y -= kTwoPi;
    delta.y = turnTarget.y - rotation.y;
    const std::int32_t n = frames != 0 ? frames : defaultTurnFrames;
    turnFramesLeft = n;
    const float count = static_cast<float>(n);
    turnStep = { delta.x / count, delta.y / count, delta.z / count, delta.w / count };
}

void cChara::StepTurn()
{
    rotation.x += turnStep.x;
    rotation.y += turnStep.y;
    rotation.z += turnStep.z;
    // Assigning the target itself in the last step drops the rounding error of the summed steps.
    if (turnFramesLeft == 0)
        rotation = turnTarget;
}

void cChara::Walk(float speed)
{
    if (attacking || waitTimer > 0 || (state != kStateIdle && state != kStateWalked && state != kStateInAir))
        return;
    // Uses the turn target, not the present rotation, so the character heads the new way at once
    // while its body is still turning.
    const dx::Vec4 move = GetForwardVector(turnTarget, speed);
    velocity.x += move.x;
    velocity.y += move.y;
    velocity.z += move.z;
    if (state != kStateInAir)
        state = kStateWalked;
}

void cChara::Jump()
{
    if (attacking || (state != kStateIdle && state != kStateWalked) || waitTimer > 0)
        return;
    // With the defaults 5.0 and 0.3 the speed is down to 0.2 after 16 frames and negative in the
    // 17th, so an undisturbed jump rises about 39 units.
    extraVelocity.y = jumpSpeed;
    state = kStateInAir;
    waitTimer = kJumpWait;
    SetMotionBlendTime(kMotionJump, 0.0f);
    SetMotionOneShot(kMotionJump, 0);
    SetMotion(kMotionJump, kJumpMotionTime);
}

void cChara::ApplyPhysics()
{
    extraVelocity.y -= gravity;
    velocity.x += extraVelocity.x;
    velocity.y += extraVelocity.y;
    velocity.z += extraVelocity.z;
    // The limit comes after the speed has been used, so with the default gravity a long fall
    // settles at 10.3 units a frame: -10 drops to -10.3, is added, and is cut back to -10.
    if (extraVelocity.y < kMaxFallSpeed)
        extraVelocity.y = kMaxFallSpeed;
}

void cChara::Attack()
{
    if (state == kStateIdle || state == kStateWalked)
        state = kStateAttack;
}

void cChara::Land()
{
    if (state == kStateInAir)
        EnterWithIdleMotion(kStateRestore, 0.0f);
    // Gravity is added in every update, on the ground too. Without this reset the fall speed would
    // build up, and StepGetUp, which waits for exactly 0, would not go on.
    extraVelocity.y = 0.0f;
}

void cChara::SetState(std::int32_t newState)
{
    state = newState;
}

dx::Vec4 cChara::GetDirection()
{
    const dx::Vec3 d = dx::Vec3Normalize(Xyz(velocity));
    return { d.x, d.y, d.z, 1.0f };
}

void cChara::DoIdle()
{
    SetMotionBlendTime(kMotionIdle, kIdleBlendTime);
    SetMotion(kMotionIdle, kIdleMotionTime);
}

void cChara::EndWalkedFrame()
{
    SetMotion(kMotionWalk, kWalkMotionTime);
    // Falling back to idle here means that Walk must be called again each frame; otherwise the
    // next Dispatch runs DoIdle.
    state = kStateIdle;
}

void cChara::RestoreState()
{
    state = savedState;
}

void cChara::StartMoveTween(const dx::Vec4& to, std::int32_t frames, std::int32_t delay, std::int32_t mode)
{
    moveTween.SetPath(ToTween(position), ToTween(to), frames, mode);
    moveTween.delay = delay;
}

void cChara::ApplyMoveTween()
{
    // The tween's y is left out, so gravity and landing keep working during a move.
    position.x = moveTween.current.x;
    position.z = moveTween.current.z;
}

void cChara::MoveTo(const dx::Vec4& to, std::int32_t frames)
{
    StartMoveTween(to, frames, 0, 0);
    SetMotion(kMotionWalk, kWalkMotionTime);
    const dx::Vec4 r = AnglesToward(position, to);
    // TurnTo may refuse, for instance while waitTimer runs; the move then goes ahead without the
    // turn.
    TurnTo({ 0.0f, r.y, r.z, r.w }, 0);
    state = kStateMove;
}

void cChara::Dash(std::int32_t n)
{
    StartMoveTween(Ahead(static_cast<float>(2 * n)), 5 * n, 0, 0);
    SetMotion(kMotionWalk, kWalkMotionTime);
    state = kStateMove;
}

void cChara::DoMove()
{
    ApplyMoveTween();
    if (moveTween.doneCounter <= 0) {
        state = kStateIdle;
        SetMotion(kMotionIdle, kIdleMotionTime);
    }
}

void cChara::PlayMotion(std::int32_t motion, float seconds)
{
    SetMotion(motion, seconds);
    state = kStatePlayMotion;
}

void cChara::DoPlayMotion()
{
    if (MotionFinished())
        EnterWithIdleMotion(kStateIdle, returnBlendTime);
}

void cChara::PlayMotionOnce(std::int32_t motion, float seconds)
{
    SetMotionBlendTime(motion, 0.0f);
    SetMotion(motion, seconds);
    state = kStatePlayMotionOnce;
}

void cChara::DoPlayMotionOnce()
{
    if (!endRatioMode) {
        if (MotionEndsWithin(0.05f))
            EnterWithIdleMotion(kStateIdle, 0.0f);
        return;
    }
    // The threshold is in seconds, not a share of the motion: a ratio of 0.8 stops it with 0.2 s
    // left, whatever its length. The state then holds until another call changes it or switches
    // the mode off.
    if (MotionEndsWithin(1.0f - endRatio) && instance)
        instance->stopped = 1;
}

void cChara::SetMotionEndRatio(std::int32_t mode, float ratio)
{
    endRatio = ratio;
    endRatioMode = mode != 0;
    if (mode == 0 && instance)
        instance->stopped = 0;
}

dx::Vec4& cChara::GetExtraVelocity()
{
    return extraVelocity;
}

void cChara::SetupShadow()
{
    TextureHandle* texture = GetTextureManager().Load("sys/shadow.png");
    shadow.Create(device);
    shadow.SetTexture(texture);
    shadow.billboard = 0;
    shadow.rotation.x = kPi / 2;
    shadow.scale = { 0.3f, 0.3f, 1, 1 };
    shadow.SetAlpha(128);
    shadow.flags |= kDrawnFlag;
}

bool cChara::MotionEndsWithin(float seconds) const
{
    if (!instance)
        return false;
    const auto current = static_cast<std::size_t>(instance->currentMotion);
    // The cast turns a negative index into a huge one, so it also counts as having no motion and
    // lets a waiting handler finish. Without an instance that handler keeps waiting.
    if (current >= instance->motions.size())
        return true;
    return instance->motions[current].remaining <= seconds || instance->stopped;
}

float cChara::MotionRemaining() const
{
    if (!instance || static_cast<std::size_t>(instance->currentMotion) >= instance->motions.size())
        return 0.0f;
    return instance->motions[static_cast<std::size_t>(instance->currentMotion)].remaining;
}

void cChara::EnterWithIdleMotion(std::int32_t next, float blendTime)
{
    state = next;
    // Makes kStateRestore lead to idle when that is the state being entered.
    savedState = kStateIdle;
    SetMotionBlendTime(kMotionIdle, blendTime);
    SetMotion(kMotionIdle, kIdleMotionTime);
}

void cChara::EndReaction(std::int32_t next, std::int32_t waitFrames, std::int32_t invincible)
{
    step = 0;
    waitTimer = waitFrames;
    EnterWithIdleMotion(next, 0.0f);
    invincibleFrames = invincible;
}

dx::Vec4 cChara::Ahead(float distance) const
{
    const dx::Vec4 f = GetForwardVector(rotation, distance);
    return { position.x + f.x, position.y + f.y, position.z + f.z, position.w };
}

dx::Vec4 cChara::Knocked(float distance) const
{
    // The distance is in world units only if knockDirection has length 1; it is stored as the
    // caller gave it.
    return { position.x + distance * knockDirection.x, position.y + distance * knockDirection.y,
        position.z + distance * knockDirection.z, position.w };
}

void cChara::SetColourFromTween()
{
    if (instance)
        instance->colour = FromTween(colourTween.current);
}
