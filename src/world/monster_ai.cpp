// Monsters: the enemy-table row, the AI presets, the AI state machine and the respawn.
#include "content/enemy_table.h"
#include "graphics/object_matrices.h"
#include "platform/os/crt_random.h"
#include "world/chara.h"
#include "world/geometry.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cstdio>

namespace {

// The AI actions.
enum AiAction : std::int32_t {
    // The look actions 5 to 10 must stay consecutive: CarryOutAiAction adds 1 to go from a turn to
    // its wait, and from the first two waits to the next turn.
    kAiChoose = 0,
    kAiWanderStart = 1,
    kAiWalkingOut = 2,
    kAiWalkBack = 3,
    kAiWalkingBack = 4,
    kAiLookFirst = 5,
    kAiWaitFirst = 6,
    kAiLookSecond = 7,
    kAiWaitSecond = 8,
    kAiLookThird = 9,
    kAiWaitThird = 10,
    kAiFacePlayer = 11,
    kAiWaitFacing = 12,
    kAiChase = 13,
    kAiAttack = 14,
    kAiWaitAttack = 15,
    kAiNothing = 16,
    kAiRest = 17,
};

struct AiPreset {
    std::int32_t kind;
    float attackMotionTime;
    float chaseWalkSpeed;
    // Rest takes a remainder by this value, so it must not be 0.
    std::int32_t restRange;
    std::int32_t restMinimum;
};

// Kind 1 and every kind not listed keep the construction values.
constexpr AiPreset kAiPresets[] = {
    { 2, 0.6f, 0.7f, 180, 100 },
    { 3, 0.5f, 1.0f, 160, 80 },
    { 4, 0.5f, 1.4f, 150, 70 },
    { 5, 0.4f, 2.0f, 120, 60 },
    { 6, 0.4f, 2.5f, 100, 50 },
    { 7, 0.3f, 3.2f, 50, 30 },
    { 10, 0.6f, 1.4f, 60, 50 },
    { 11, 0.5f, 1.4f, 50, 40 },
    { 12, 0.4f, 2.0f, 40, 30 },
    { 13, 0.4f, 2.5f, 70, 15 },
    { 14, 0.3f, 3.2f, 60, 15 },
};

// Noticing at 100 but losing only beyond 200 stops a monster near one limit from switching back
// and forth. At 150 it keeps whatever it was doing.
constexpr float kNoticeDistance = 100.0f;
constexpr float kLoseDistance = 200.0f;
constexpr float kAttackDistance = 40.0f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kIdleMotionTime = 0.5f;
constexpr std::int32_t kQuarterTurnFrames = 20;
constexpr std::int32_t kHalfTurnFrames = 40;
constexpr std::int32_t kFaceFrames = 20;
constexpr std::int32_t kLookPause = 30;
constexpr std::uint32_t kNameColour = 0xFFFF0000u;
constexpr std::uint32_t kTargetColour = 0xFF0000FFu;

// The row of rows the table lacks: no name, every number 0.
constexpr EnemyEntry kEmptyEnemyRow {};

const dx::Vec4& LivePlayerPosition()
{
    // The player writes this in StoreStats, which skips the dying state, so monsters then keep
    // aiming at the last stored place.
    return GetProgressRecord().status.livePosition;
}

std::int32_t ThinkPause()
{
    // Gives 40 to 119.
    return plat::CrtRand() % 80 + 40;
}

} // namespace

// A kind without a row leaves the four tuning values as they are, including those set by an
// earlier call.
void cChara::SetAiKind(std::int32_t kind)
{
    aiKind = kind;
    for (const AiPreset& preset : kAiPresets) {
        if (preset.kind != kind)
            continue;
        attackMotionTime = preset.attackMotionTime;
        chaseWalkSpeed = preset.chaseWalkSpeed;
        restRange = preset.restRange;
        restMinimum = preset.restMinimum;
    }
}

void cChara::ApplyEnemyEntry(std::int32_t row)
{
    // Row -1 takes the empty row silently, while any other row outside the table takes it with a
    // message. Either way the monster ends up with 0 HP and no rewards.
    const EnemyEntry* entry = &kEmptyEnemyRow;
    if (IsEnemyRow(row))
        entry = &kEnemyTable[row];
    else if (row != -1)
        std::fprintf(stderr,
            "enemy row %d is outside the enemy table (0 to %d); the monster gets an empty row\n", row,
            kEnemyRowCount - 1);
    nameLabel.SetText(entry->name);
    nameLabel.SetColor(kNameColour);
    if (target) {
        targetLabel.SetText("ＴＡＲＧＥＴ");
        targetLabel.SetColor(kTargetColour);
    }
    status.hp = entry->hp;
    // StartRespawn refills HP from this maximum, so it must be set along with the current HP.
    status.maxHp = entry->hp;
    status.attack = entry->attack;
    status.defence = entry->defence;
    status.goldReward = entry->gold;
    status.expReward = entry->exp;
}

void cChara::StartRespawn()
{
    // Waits 800 to 1999. HP, place and step are reset now, before the wait, so the respawn state
    // starts from its first step at the spawn point.
    waitTimer = plat::CrtRand() % 1200 + 800;
    status.hp = status.maxHp;
    status.sp = status.maxSp;
    step = 0;
    state = kStateRespawn;
    position = spawnPosition;
    rotation = spawnRotation;
}

// The timer is lowered before the test, so a pause of 30 skips 29 calls and the 30th acts. After
// that one call can choose an action, have it replaced by the distance check, and carry out the
// result.
void cChara::RunAi()
{
    aiThinkTimer -= 1;
    if (aiThinkTimer > 0 || dead)
        return;
    if (aiAction == kAiChoose)
        ChooseAiAction();
    CheckPlayerDistance();
    CarryOutAiAction();
}

void cChara::ChooseAiAction()
{
    // The draw of 300 to 1299 is capped at 1000, so only raw values 0 to 99 end below 400, about
    // one in ten. A raw 50 gives 350 and picks the attack or the wander; a raw 100 gives 400 and
    // picks facing the player or looking around.
    const std::int32_t r = std::min(plat::CrtRand() % 1000 + 300, 1000);
    if (chasing)
        aiAction = r < 400 ? kAiAttack : kAiFacePlayer;
    else
        aiAction = r < 400 ? kAiWanderStart : kAiLookFirst;
}

// Runs before the action is carried out and replaces it at once, even halfway through a walk or a
// look. The chasing flag makes each change happen once per crossing, so the new action is not
// restarted on every call.
void cChara::CheckPlayerDistance()
{
    const float d = Distance3(position, LivePlayerPosition());
    if (chasing && d > kLoseDistance) {
        chasing = 0;
        aiAction = kAiRest;
    } else if (!chasing && d < kNoticeDistance) {
        chasing = 1;
        aiAction = kAiFacePlayer;
    }
}

void cChara::CarryOutAiAction()
{
    switch (aiAction) {
    case kAiWanderStart:
        StartWander();
        break;
    case kAiWalkingOut:
        // Either the walk has ended or a wall stopped it. The state is set to idle for the second
        // case, where the walk would otherwise still be under way.
        if (state == kStateIdle || wallContact) {
            state = kStateIdle;
            SetMotion(kMotionIdle, kIdleMotionTime);
            aiThinkTimer = ThinkPause();
            aiAction = kAiWalkBack;
        }
        break;
    case kAiWalkBack:
        // The return is given the same frame count as the way out, even if a wall cut that short.
        MoveTo(homePoint, aiMoveFrames);
        aiAction = kAiWalkingBack;
        break;
    case kAiWalkingBack:
        if (state == kStateIdle || wallContact) {
            state = kStateIdle;
            SetMotion(kMotionIdle, kIdleMotionTime);
            aiAction = kAiRest;
        }
        break;
    case kAiLookFirst:
    case kAiLookThird:
        // Shared by the first and third looks; adding 1 leads from 5 to 6 or from 9 to 10, the
        // matching wait.
        LookAround(rotation.y + FacingAngleToward(kPi / 2, position), kQuarterTurnFrames);
        aiAction += 1;
        break;
    case kAiLookSecond:
        LookAround(rotation.y + FacingAngleToward(-kPi, position) + kTwoPi, kHalfTurnFrames);
        aiAction = kAiWaitSecond;
        break;
    case kAiWaitFirst:
    case kAiWaitSecond:
        // Once the turn is over, a pause of 30 comes before the next look: 6 goes to 7, 8 goes to
        // 9. The third wait is separate because it leads to the rest, which sets its own pause.
        if (turnFramesLeft <= 0) {
            aiThinkTimer = kLookPause;
            aiAction += 1;
        }
        break;
    case kAiWaitThird:
        if (turnFramesLeft <= 0)
            aiAction = kAiRest;
        break;
    case kAiFacePlayer: {
        const dx::Vec4 r = AnglesToward(position, LivePlayerPosition());
        // Only the yaw is used, so the monster stays upright when the player stands higher or
        // lower.
        TurnTo({ 0.0f, r.y, 0.0f, r.w }, kFaceFrames);
        aiAction = kAiWaitFacing;
        break;
    }
    case kAiWaitFacing:
        if (turnFramesLeft <= 0)
            aiAction = kAiChase;
        break;
    case kAiChase: {
        const dx::Vec4& player = LivePlayerPosition();
        const float d = Distance3(position, player);
        const dx::Vec4 r = AnglesToward(position, player);
        rotation = { 0.0f, r.y, 0.0f, r.w };
        // Kept equal to the rotation, which is set directly here without a gradual turn.
        turnTarget = rotation;
        Walk(chaseWalkSpeed);
        // The distance was measured before this call's step, and the attack itself starts on the
        // next call. Until then the chase goes on, unless the player gets beyond the lose
        // distance.
        if (d < kAttackDistance)
            aiAction = kAiAttack;
        break;
    }
    case kAiAttack:
        Attack();
        aiAction = kAiWaitAttack;
        break;
    case kAiWaitAttack:
        if (!attacking)
            aiAction = kAiRest;
        break;
    case kAiRest:
        Rest();
        break;
    default:
        break;
    }
}

void cChara::StartWander()
{
    const float a = static_cast<float>(plat::CrtRand() % 360) * kRadiansPerDegree;
    const std::int32_t n = plat::CrtRand() % 60 + 20;
    // Home is where this wander begins, not the spawn point, so the monster can drift over several
    // wanders.
    homePoint = position;
    aiMoveFrames = 5 * n;
    const dx::Vec4 f = GetForwardVector({ 0.0f, a, 0.0f, 1.0f }, static_cast<float>(n));
    // The draw n, 20 to 79, sets both the length and the time, so the pace is the same for short
    // and long walks: n = 40 gets 200 frames.
    MoveTo({ position.x + f.x, position.y + f.y, position.z + f.z, position.w }, 5 * n);
    aiAction = kAiWalkingOut;
}

void cChara::LookAround(float yaw, std::int32_t frames)
{
    TurnTo({ rotation.x, yaw, rotation.z, rotation.w }, frames);
}

void cChara::Rest()
{
    // The pause runs from restMinimum to restMinimum + restRange - 1; kind 7 rests 30 to 79.
    aiThinkTimer = plat::CrtRand() % restRange + restMinimum;
    aiAction = kAiChoose;
}
