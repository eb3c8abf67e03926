// The field scene's player control, its talks with the characters and its camera tweens.
#include "core/system_context.h"
#include "graphics/camera.h"
#include "scenes/field_scene.h"
#include "sound/sound_manager.h"
#include "world/field_collision.h"
#include "world/geometry.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cstdio>

namespace {

constexpr char kTalkSe[] = "se/se_kagemusica_system23.ogg";
constexpr char kDefaultTalkScript[] = "talk";
constexpr float kHalfPi = 1.5707964f;

// Adds the world direction of a key (the forward direction of that yaw, turned round) to d.
void AddDirection(dx::Vec4& d, float yaw)
{
    const dx::Vec4 step = GetForwardVector({ 0.0f, yaw, 0.0f, 1.0f }, -1.0f);
    d.x += step.x;
    d.y += step.y;
    d.z += step.z;
}

} // namespace

void cFieldScene::UpdateControl()
{
    HandlePlayerInput();
}

// Up and Down, then Right and Left, walk along fixed world directions in town and relative to
// the camera's heading in a quest; Z talks in town and attacks in a quest, X starts the
// special attack in a quest.
void cFieldScene::HandlePlayerInput()
{
    if (inputLocked || !player)
        return;
    if (IsXTriggered() && inQuest == 1)
        player->StartSpecial();
    if (IsZTriggered()) {
        if (inQuest == 0 && state == kSceneIdle) {
            if (TalkTo())
                return;
        } else if (inQuest == 1) {
            player->Attack();
        }
    }
    dx::Vec4 d { 0.0f, 0.0f, 0.0f, 0.0f };
    bool move = false;
    if (IsUpHeld()) {
        AddDirection(d, 0.0f);
        move = true;
    } else if (IsDownHeld()) {
        AddDirection(d, kPi);
        move = true;
    }
    if (IsRightHeld()) {
        AddDirection(d, kHalfPi);
        move = true;
    } else if (IsLeftHeld()) {
        AddDirection(d, -kHalfPi);
        move = true;
    }
    if (!move)
        return;
    const dx::Vec4& c = currentCamera->position;
    const dx::Vec4 p { c.x + d.x, c.y + d.y, c.z + d.z, c.w };
    float heading = AnglesToward(c, p).y;
    if (inQuest != 0)
        heading += currentCamera->rotation.y;
    player->TurnToward({ 0.0f, heading, 0.0f, 1.0f });
    player->Walk(kWalkSpeed);
}

bool cFieldScene::TalkTo()
{
    cChara* partner = FindFirstRayHit(*player, field.charaList);
    if (!partner)
        return false;
    partner->TurnTo(HeadingToward(partner->position, player->position), 0);
    player->turnFramesLeft = 0;
    player->TurnToward(HeadingToward(player->position, partner->position));
    savedCamera = SaveCamera(*currentCamera);
    TurnCameraToPoint(kTalkCameraFrames, partner->position);
    const dx::Vec4& c = currentCamera->position;
    const dx::Vec4& t = partner->position;
    MoveCameraTo(kTalkCameraFrames, { (c.x + t.x) * 0.5f, (c.y + t.y) * 0.5f, (c.z + t.z) * 0.5f, t.w });
    // The name started is the one a talk resumed after a quest starts again, the default
    // talk's too.
    const char* script = partner->talkScriptName[0] != '\0' ? partner->talkScriptName : kDefaultTalkScript;
    ProgressData& data = GetProgressRecord().data;
    std::snprintf(data.talkScriptName, sizeof data.talkScriptName, "%s", script);
    CreateScenarioPlayer(scripts, script, ScriptHolder::kTalkSlot);
    PlaySe(kTalkSe);
    data.talkCharaIndex = TalkIndexOf(partner);
    inputLocked = 1;
    state = kSceneTalk;
    return true;
}

// The first character entry (type 2) holding the character, or 0.
std::int32_t cFieldScene::TalkIndexOf(const cChara* chara) const
{
    for (std::size_t i = 0; i < field.charaList.size(); ++i) {
        const ObjectListEntry& entry = field.charaList[i];
        if (entry.type == kObjectChara && entry.object == chara)
            return static_cast<std::int32_t>(i);
    }
    return 0;
}

// A tween counts while its done counter is above 0; its value is applied before it steps, so
// the camera follows it a frame late and takes the end value twice.
void cFieldScene::UpdateCameraTweens()
{
    bool busy = false;
    if (cameraMoveTween.doneCounter > 0) {
        currentCamera->position = FromTween(cameraMoveTween.current);
        busy = true;
    }
    if (cameraTurnTween.doneCounter > 0) {
        currentCamera->rotation = FromTween(cameraTurnTween.current);
        busy = true;
    }
    cameraTweensBusy = busy;
    if (lookAtLocked)
        currentCamera->rotation = AnglesToward(lookAtPoint, currentCamera->position);
    cameraMoveTween.FrameUpdate();
    cameraTurnTween.FrameUpdate();
}
