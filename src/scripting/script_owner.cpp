// The scene side of the scripts: the operations on the field, its characters and the camera
// that script commands call, and the record of where the game stands.
#include "scripting/script_owner.h"

#include "graphics/camera.h"
#include "world/chara.h"
#include "world/geometry.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cstdio>

namespace {

constexpr std::int32_t kFirstDungeonFolder = 2;
constexpr std::int32_t kLastDungeonFolder = 7;
constexpr float kBehindPlayer = -60.0f;
constexpr float kAbovePlayer = 30.0f;

} // namespace

// The scripts member is declared last, so the field, tweens and status window are already built
// when it receives this. The derived scene is not built yet at that point, so the pure virtual
// operations cannot be called from there.
cScriptOwner::cScriptOwner()
    : statusWindow(GetProgressRecord().status)
    , scripts(this)
{
}

// The players go first: nothing of the scene may outlive the scripts that use it.
cScriptOwner::~cScriptOwner()
{
    // This body runs before member destruction begins, so the field, the tweens and the sky sprite
    // are still alive while the players are torn down.
    DestroyScenarioPlayers(scripts);
}

cChara* cScriptOwner::Chara(std::int32_t n) const
{
    return static_cast<cChara*>(GetListObject(field.charaList, n));
}

void cScriptOwner::MoveCameraTo(std::int32_t frames, const dx::Vec4& target)
{
    // The start is read at the time of the call, so a move ordered during another one continues
    // from the place already reached.
    if (currentCamera)
        cameraMoveTween.SetPath(ToTween(currentCamera->position), ToTween(target), frames, 0);
}

void cScriptOwner::TurnCameraTo(std::int32_t frames, const dx::Vec4& target)
{
    if (currentCamera)
        cameraTurnTween.SetPath(ToTween(currentCamera->rotation), ToTween(target), frames, 0);
}

// A camera at c looks at p with the rotation whose forward axis points from p to c.
void cScriptOwner::TurnCameraToPoint(std::int32_t frames, const dx::Vec4& point)
{
    if (currentCamera)
        TurnCameraTo(frames, AnglesToward(point, currentCamera->position));
}

void cScriptOwner::TurnCharaToChara(std::int32_t a, std::int32_t b, std::int32_t frames)
{
    cChara* turning = Chara(a);
    const cChara* other = Chara(b);
    if (turning && other)
        turning->TurnTo(HeadingToward(turning->position, other->position), frames);
}

void cScriptOwner::TurnCharaToCamera(std::int32_t index, std::int32_t frames)
{
    if (cChara* turning = Chara(index); turning && currentCamera)
        turning->TurnTo(HeadingToward(turning->position, currentCamera->position), frames);
}

void cScriptOwner::SetMapFolder(std::int32_t n)
{
    // A folder that the field refuses leaves the sky alone as well.
    if (!field.SetMapFolder(n))
        return;
    // Folders outside 2 to 7 keep whatever sky is showing: going from folder 7 to 8 leaves the
    // black one up until ShowSky is called again.
    if (n >= kFirstDungeonFolder && n <= kLastDungeonFolder)
        ShowSky(kBlackSky);
}

void cScriptOwner::PlaceCameraBehindPlayer()
{
    if (!player || !currentCamera)
        return;
    // The negative length turns the forward vector round. For a player at the origin whose forward
    // is +z, back is (0, 0, -60) and the eye ends at (0, 30, -60).
    const dx::Vec4 back = GetForwardVector(player->rotation, kBehindPlayer);
    // eye is a reference into the camera, so the assignment below moves the camera itself, and the
    // angles must be computed after it.
    dx::Vec4& eye = currentCamera->position;
    eye = { player->position.x + back.x, player->position.y + back.y + kAbovePlayer,
        player->position.z + back.z, player->position.w };
    currentCamera->rotation = AnglesToward(player->position, eye);
}

void cScriptOwner::RecoverPlayer()
{
    // The record is refilled before LoadStats, so the player is never loaded while the record
    // still has the old HP and SP.
    PlayerStatus& status = GetProgressRecord().status;
    status.hp = status.maxHp;
    status.sp = status.maxSp;
    if (player)
        player->LoadStats();
}

void cScriptOwner::StoreToProgress()
{
    ProgressRecord& progress = GetProgressRecord();
    // Without a player the place stored earlier stays in the record.
    if (player) {
        progress.status.savedPosition = player->position;
        progress.status.savedRotation = player->rotation;
    }
    // snprintf cuts a name that is too long for the record and still ends it with a zero.
    std::snprintf(progress.data.mainScriptName, sizeof progress.data.mainScriptName, "%s", mainScriptName);
    // Entry 0 is the camera from before a talk and entry 1 the current one; without a current
    // camera, entry 1 keeps its old content.
    progress.data.cameras[0] = savedCamera;
    if (currentCamera)
        progress.data.cameras[1] = SaveCamera(*currentCamera);
}

void cScriptOwner::ShowSky(std::int32_t index)
{
    if (index >= 0 && index < kSkyTextureCount && skyTextures[index])
        skySprite.SetTexture(skyTextures[index]);
}
