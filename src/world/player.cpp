/*
 * Runs the player's frame, carries the sword along and exchanges the player's numbers with the
 * progress record. Update moves and animates the model, places the sword, runs the current state,
 * applies the physics and only then stores HP, SP and position for others to read. LoadStats works
 * the other way, turning equipment levels into swing time, damage factor and critical rate. A fall
 * out of the world is handled last, after the store.
 */
#include "world/player.h"

#include "content/equipment_levels.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cstdio>

namespace {

// A stored equipment level as an index of the level table.
std::int32_t EquipmentLevel(std::int32_t stored)
{
    // The level indexes kPlayerLevelRows directly, so a stored value outside the table is pulled
    // to its nearest end.
    return std::clamp(stored, 0, kTopEquipmentLevel);
}

dx::Vec4 Point(const dx::Vec3& v)
{
    return { v.x, v.y, v.z, 1.0f };
}

// The point (1, 1, 1) carried by the joint's pose.
dx::Vec4 JointPoint(const FrameMatrixEntry& joint)
{
    return Point(dx::Vec3TransformCoord({ 1, 1, 1 }, *joint.matrix));
}

const FrameMatrixEntry* FindJoint(const cXmodel& model, const char* name)
{
    if (!model.instance)
        return nullptr;
    const FrameMatrixEntry* joint = model.instance->FindFrameMatrix(name);
    // A joint without a matrix counts as missing, so callers may use the matrix of any joint they
    // get.
    return joint && joint->matrix ? joint : nullptr;
}

} // namespace

cPlayer::cPlayer()
{
    LoadStats();
}

cPlayer::~cPlayer()
{
    delete weapon;
    weapon = nullptr;
}

void cPlayer::Update()
{
    StepTimers();
    StepMoveTween();
    UpdateShadow();
    cXmodel::Update(device);
    UpdateSword();
    Dispatch();
    ApplyPhysics();
    Integrate();
    StoreStats();
    if (FellOutOfWorld())
        FallOutOfWorld();
}

void cPlayer::Dispatch()
{
    // States shared with other characters are handled first; only what they leave reaches the
    // switch.
    if (DispatchShared())
        return;
    switch (state) {
    case kStateAttack:
        // Set before the swing runs, because the swing clears it on its last frame.
        attacking = 1;
        DoAttack();
        break;
    case kStateSwing2:
        attacking = 1;
        DoAttack2();
        break;
    case kStateSwing3:
        attacking = 1;
        DoAttack3();
        break;
    case kStateMove:
        attacking = 1;
        DoSpecial();
        break;
    case kStatePlayerRestore:
        RestoreState();
        break;
    case kStateDying:
        DoDeath();
        break;
    default:
        break;
    }
}

void cPlayer::UpdateSword()
{
    if (!weapon)
        return;
    // The hit box follows the flag as the previous frame left it, since Dispatch runs after this.
    weapon->obb.enabled = attacking;
    const FrameMatrixEntry* hand = FindJoint(*this, kHandJoint);
    if (hand)
        weapon->work2 = *hand->matrix;
    const FrameMatrixEntry* tip = FindJoint(*weapon, kSwordTipJoint);
    const FrameMatrixEntry* base = FindJoint(*weapon, kSwordBaseJoint);
    // The trail needs both ends of the blade; with one missing it is not extended.
    if (tip && base)
        weapon->locus.Update(JointPoint(*tip), JointPoint(*base));
    if (hand)
        weapon->obb.work2 = *hand->matrix;
    weapon->Update(device);
}

void cPlayer::AttachSword(cModelData* model, const ShaderEffect* effectLink)
{
    // A second call keeps the first sword, which the destructor deletes.
    if (weapon)
        return;
    weapon = new cXmodel;
    weapon->AttachModel(device, model);
    weapon->obb.Create(device, *weapon);
    if (effectLink)
        weapon->skinnedEffect = effectLink;
    weapon->locus.Init(device);
    ReportMissingJoints();
}

void cPlayer::ReportMissingJoints() const
{
    if (!FindJoint(*this, kHandJoint))
        std::fprintf(stderr, "player: the model has no frame %s; the sword stays where it is\n", kHandJoint);
    for (const char* joint : { kSwordTipJoint, kSwordBaseJoint })
        if (!FindJoint(*weapon, joint))
            std::fprintf(
                stderr, "player: the sword model has no frame %s; the sword leaves no trail\n", joint);
}

void cPlayer::LoadStats()
{
    const ProgressRecord& record = GetProgressRecord();
    status.hp = record.status.hp;
    status.sp = record.status.sp;
    status.attack = record.status.attack;
    status.defence = record.status.defence;
    status.skillLevel = EquipmentLevel(record.data.equipmentLevels[0]);
    status.speedLevel = EquipmentLevel(record.data.equipmentLevels[1]);
    status.criticalLevel = EquipmentLevel(record.data.equipmentLevels[2]);
    // StartSwing plays its motions with this time, so the speed level sets the pace of the swings.
    motionTime = kPlayerLevelRows[status.speedLevel].swingTime;
    specialFactor = kPlayerLevelRows[status.skillLevel].damageFactor;
    status.criticalRate = kPlayerLevelRows[status.criticalLevel].criticalRate;
    status.damageFactor = specialFactor;
}

void cPlayer::StoreStats()
{
    // A dying player leaves the record as it is, so its last stored position stays and the HP is
    // not written over.
    if (state == kStateDying)
        return;
    PlayerStatus& stored = GetProgressRecord().status;
    stored.hp = status.hp;
    stored.sp = status.sp;
    stored.livePosition = position;
    stored.liveRotation = rotation;
    stored.liveCentre = centre;
    if (stored.levelIndex != status.level)
        LoadStats();
}

void cPlayer::TurnToward(const dx::Vec4& targetRotation)
{
    TurnTo(targetRotation, 0);
}

void cPlayer::StartMove(std::int32_t frames, std::int32_t delay, const dx::Vec4& to)
{
    StartMoveTween(to, frames, delay, 0);
}

void cPlayer::FallOutOfWorld()
{
    // In a quest a death fails the quest; elsewhere nothing would ever end the fall.
    if (inQuestField) {
        StartDying();
        status.hp = 0;
        // Written directly, because StoreStats does nothing in the dying state.
        GetProgressRecord().status.hp = 0;
        return;
    }
    position = spawnPosition;
    // Moved too, so no step from the place of the fall to the spawn point is left between the two
    // positions.
    previousPosition = spawnPosition;
    rotation = spawnRotation;
    turnTarget = spawnRotation;
    turnFramesLeft = 0;
    // Without this the player would go on falling at the speed it had gathered.
    extraVelocity.y = 0.0f;
    // The fall may have cut a swing short, so its flag, its combo request and its step are cleared
    // before going idle.
    attacking = 0;
    comboRequest = 0;
    step = 0;
    state = kStateIdle;
    // Update has already passed its model step, so the matrix is rebuilt here for the new place.
    UpdateWorldMatrix();
}
