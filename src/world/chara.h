#pragma once

#include "core/tween.h"
#include "graphics/obj3d.h"
#include "graphics/popup3d.h"
#include "graphics/xmodel.h"
#include "platform/d3dx/math.h"
#include "world/chara_status.h"

#include <cstdint>

// Action states of a character; the per-frame update dispatches on them.
enum CharaState : std::int32_t {
    kStateIdle = 1,
    kStateWalked = 2, // walked this frame
    kStateInAir = 3,
    kStateFlinch = 4,
    kStateKnockDown = 5,
    kStateGetUp = 6,
    kStateAttack = 7,
    kStateSwing2 = 8, // the player's second and third swings
    kStateSwing3 = 9,
    kStateMove = 10, // along the move tween; the player's special attack
    kStatePlayMotion = 11,
    kStatePlayMotionOnce = 12,
    kStateRestore = 13, // back to the saved state
    kStateDying = 14,
    kStateDead = 15, // waiting for the object list
    kStateGone = 16,
    kStateRespawn = 17,
};

// Motions every character model may have.
enum CharaMotion : std::int32_t {
    kMotionIdle = 0,
    kMotionWalk = 1,
    kMotionJump = 2,
    kMotionFlinch = 3,
    kMotionKnockDown = 4,
    kMotionGetUp = 5,
    kMotionAttack = 6,
};

inline constexpr int kTalkScriptBytes = 260;

// Sphere 3 of the five hit spheres: the attack sphere, whose enabled byte marks the frames
// in which an attack's hits count.
inline constexpr int kAttackSphere = 2;

// Every character that stands in the field: monsters, villagers, the player (a subclass) and
// placed map models. Its per-frame Update runs an action state machine through the virtual
// operations below, turning, simple physics, moves along a tween, scripted motions, the
// reactions to hits, death with a fade and rewards, and the respawn. Monsters also run the
// AI of their preset.
class cChara : public cXmodel {
public:
    cChara();
    ~cChara() override;
    cChara(const cChara&) = delete;
    cChara& operator=(const cChara&) = delete;

    // The per-frame step; nothing at all in state 16.
    virtual void Update();
    // Starts a turn toward the rotation over `frames` (0: the default 10), the shorter way.
    // Refused while attacking, flinching, knocked down or getting up, or while the wait timer
    // runs; nothing when the target is the current turn target or a turn runs.
    virtual void TurnTo(const dx::Vec4& target, std::int32_t frames);
    virtual void StepTurn();
    // One frame of walking toward the turn target; one call a frame.
    virtual void Walk(float speed);
    virtual void Jump();
    virtual void ApplyPhysics();
    virtual void Attack();
    // Ends a jump; the vertical speed becomes 0 in every state.
    virtual void Land();
    virtual void SetState(std::int32_t newState);
    // The unit vector of the velocity.
    virtual dx::Vec4 GetDirection();
    virtual void DoAttack();
    virtual void DoIdle();
    virtual void RestoreState();
    // A hit from the direction, with the damage of the hit-by record when there is one.
    virtual void TakeDamage(const dx::Vec4& direction);
    virtual void DoFlinch();
    virtual void ApplyMoveTween();
    virtual void KnockDown(const dx::Vec4& direction);
    virtual void DoKnockDown();
    virtual void DoGetUp();
    // The move tween from the position to the target (mode 1 linear, else eased).
    virtual void StartMoveTween(
        const dx::Vec4& target, std::int32_t frames, std::int32_t delay, std::int32_t mode);
    virtual void MoveTo(const dx::Vec4& target, std::int32_t frames);
    virtual void DoMove();
    // 2 n units forward over 5 n frames.
    virtual void Dash(std::int32_t n);
    virtual void PlayMotion(std::int32_t motion, float seconds);
    virtual void DoPlayMotion();
    virtual void PlayMotionOnce(std::int32_t motion, float seconds);
    virtual void DoPlayMotionOnce();
    // Mode on: state 12 holds its motion once (1 - ratio) seconds are left.
    virtual void SetMotionEndRatio(std::int32_t mode, float ratio);
    // The attacker's status, set just before TakeDamage.
    virtual void SetHitBy(const CharaStatus* attacker);
    virtual void DoDeath();
    virtual void DoRespawn();
    // y is the vertical speed.
    virtual dx::Vec4& GetExtraVelocity();

    // The flat ground shadow "sys/shadow.png" under the character.
    void SetupShadow();

    // Monsters: the AI preset, the enemy-table row, the respawn and the AI step.
    void SetAiKind(std::int32_t kind);
    void ApplyEnemyEntry(std::int32_t row);
    void StartRespawn();
    void RunAi();
    void ChooseAiAction();
    void CheckPlayerDistance();

    char talkScriptName[kTalkScriptBytes] = {};
    dx::Vec4 turnTarget { 0, 0, 0, 1 }; // also the direction Walk moves in
    dx::Vec4 turnStep { 0, 0, 0, 1 };
    dx::Vec4 homePoint { 0, 0, 0, 1 }; // where a wander started
    std::int32_t defaultTurnFrames = 10;
    std::int32_t turnFramesLeft = 0;
    std::int32_t state = kStateIdle;
    std::int32_t step = 0; // 0: the state's set-up has not run
    std::int32_t waitTimer = 0; // also the respawn delay
    std::int32_t invincibleFrames = 0;
    std::int32_t savedState = 0;
    std::int32_t aiKind = 0; // 0: no AI
    std::int32_t aiAction = 0;
    std::int32_t aiMoveFrames = 0;
    std::int32_t aiThinkTimer = 0;
    float attackMotionTime = 0.6f;
    float chaseWalkSpeed = 0.5f;
    std::int32_t restRange = 200;
    std::int32_t restMinimum = 120;
    float gravity = 0.3f;
    float jumpSpeed = 5.0f;
    dx::Vec4 extraVelocity { 0, 0, 0, 1 }; // y: the vertical speed
    dx::Vec4 knockDirection { 0, 0, 0, 1 };
    cTween moveTween;
    cTween colourTween;
    cXmodel* weapon = nullptr; // the player's sword
    CharaStatus status;
    const CharaStatus* hitBy = nullptr;
    cTextPopup3D nameLabel;
    cTextPopup3D targetLabel;
    cObj3D shadow;
    dx::Vec4 movementHeading { 0, 0, 0, 1 }; // y turns the wall rays
    dx::Vec4 previousPosition { 0, 0, 0, 1 };
    dx::Vec4 spawnPosition { 0, 0, 0, 1 };
    dx::Vec4 spawnRotation { 0, 0, 0, 1 };
    float endRatio = 0.0f;
    float returnBlendTime = 0.3f; // of the idle motion after PlayMotion
    float motionTime = 1.0f; // the player's swing time
    float specialFactor = 1.0f;
    std::uint8_t attacking = 0;
    std::uint8_t comboRequest = 0;
    std::uint8_t dead = 0;
    std::uint8_t target = 0; // a quest target
    std::uint8_t chasing = 0;
    std::uint8_t wallContact = 0; // pushed out of a wall this frame
    std::uint8_t endRatioMode = 0;

protected:
    // Whether the current motion has this many seconds or fewer left, or has stopped. Never
    // without a model instance; always for an instance without motions.
    bool MotionEndsWithin(float seconds) const;
    bool MotionFinished() const { return MotionEndsWithin(0.0f); }
    // The current motion's seconds left (0 without one).
    float MotionRemaining() const;
    // state := next, saved state := 1, then the idle motion with that blend time.
    void EnterWithIdleMotion(std::int32_t next, float blendTime);
    // The end of a reaction: step 0, the wait, the state with the idle motion unblended, the
    // invincibility.
    void EndReaction(std::int32_t next, std::int32_t waitFrames, std::int32_t invincible);
    // The states every character handles alike (idle, walked, the reactions): false for the
    // others, which the update's own dispatch handles.
    bool DispatchShared();
    // A hit's entry into a reaction state: the step restarts (always, or only when coming from
    // another state), attacks and combo requests end, the invincibility and the knock
    // direction are taken.
    void EnterHitReaction(
        std::int32_t reaction, std::int32_t invincible, const dx::Vec4& direction, bool restartStep);
    // A reaction's motion over 0.5 s without blend (made one-shot when asked) and its move to
    // the point over 10 frames.
    void StartReactionMotion(std::int32_t motion, bool oneShot, const dx::Vec4& to);
    // The flinch set-up: motion 3 and the move back along the knock direction.
    void StartFlinch();
    // The get-up handler, ending in `next`.
    void StepGetUp(std::int32_t next);
    // Steps 2 and 3 of the update: the turn, the wait timer and the invincibility.
    void StepTimers();
    // The move tween's frame update.
    void StepMoveTween() { moveTween.FrameUpdate(); }
    // The shadow under the centre point.
    void UpdateShadow();
    // Heading, position, velocities, world matrix and body box: the end of the update.
    void Integrate();
    bool FellOutOfWorld() const;
    // Enters the dying state with the set-up still to run.
    void StartDying();
    // The position moved forward along the rotation.
    dx::Vec4 Ahead(float distance) const;
    // The position moved along the knock direction.
    dx::Vec4 Knocked(float distance) const;
    // The model colour from the colour tween.
    void SetColourFromTween();
    // State 2: the walk motion for this frame, then idle.
    void EndWalkedFrame();

private:
    void Dispatch();
    void UpdateLabel(cTextPopup3D& label, float rise);
    void CarryOutAiAction();
    void StartWander();
    void LookAround(float yaw, std::int32_t frames);
    void Rest();
};

// The tween value type and back.
TweenVec4 ToTween(const dx::Vec4& v);
dx::Vec4 FromTween(const TweenVec4& v);
