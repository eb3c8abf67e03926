#pragma once

#include "core/tween.h"
#include "platform/d3dx/math.h"
#include "scripting/script_holder.h"
#include "ui/obj2d.h"
#include "ui/status_window.h"
#include "world/progress_data.h"

#include <cstdint>
#include <memory>

struct Camera;
struct TextureHandle;
class cScriptScreen;

// States of the scene's quest flow that scripts and the scenario player set or test.
enum SceneFlowState : std::int32_t {
    kSceneIdle = 0,
    kSceneTalk = 1, // a talk script runs in slot 1
    kSceneTalkEnded = 2, // the camera goes back after a talk
    kSceneQuestStart = 4,
    kSceneStartBanner = 8,
    kSceneQuestFailed = 10,
    kSceneQuestCleared = 13,
    kSceneBackToMainScript = 18,
};

// The scene that runs scripts (the field scene). Script commands and the scenario player read
// and write these fields directly, and call the virtual operations for what only the scene
// can do. The scene owns the script holder.
class cScriptOwner {
public:
    static constexpr int kSkyTextureCount = 4;

    cScriptOwner();
    virtual ~cScriptOwner();
    cScriptOwner(const cScriptOwner&) = delete;
    cScriptOwner& operator=(const cScriptOwner&) = delete;

    // The camera turns over `frames` frames to look at `point`; its position stays.
    virtual void TurnCameraToPoint(int frames, const dx::Vec4& point) = 0;
    // Character a turns over `frames` frames to face character b.
    virtual void TurnCharaToChara(int a, int b, int frames) = 0;
    // Character `index` turns over `frames` frames to face the camera.
    virtual void TurnCharaToCamera(int index, int frames) = 0;
    // The map folder of later map loads (and the black sky of the dungeon folders).
    virtual void SetMapFolder(int folder) = 0;
    // The camera 60 units behind the player and 30 above, looking at it.
    virtual void PlaceCameraBehindPlayer() = 0;
    // HP and SP full, in the progress record and on the player.
    virtual void RecoverPlayer() = 0;
    // Where the game stands (player place, main script, cameras) into the progress record.
    virtual void StoreToProgress() = 0;
    // A quest was chosen: the player takes the statistics of the progress record again.
    virtual void ReloadPlayerStats() = 0;
    // The follow camera of quests stops following the player.
    virtual void DisableFieldCameraFollow() = 0;
    // The save screen (in save mode) and the quest board; null when they cannot be made.
    virtual std::unique_ptr<cScriptScreen> CreateSaveScreen() = 0;
    virtual std::unique_ptr<cScriptScreen> CreateQuestSelect() = 0;

    std::int32_t inQuest = 0; // 0 in town; non-zero while a quest runs
    std::int32_t state = kSceneIdle; // the quest flow's state
    dx::Vec4 lookAtPoint { 0, 0, 0, 1 }; // the camera aims here while lookAtLocked is set
    std::uint8_t lookAtLocked = 0;
    Camera* currentCamera = nullptr;
    cTween cameraMoveTween; // camera position
    cTween cameraTurnTween; // camera rotation
    std::uint8_t cameraTweensBusy = 0; // either camera tween runs; scripts may wait for it
    std::uint8_t sceneMode = 0;
    cStatusWindow statusWindow;
    std::uint8_t inputLocked = 0; // player control is ignored
    cObj2D skySprite; // the background behind the 3D field
    TextureHandle* skyTextures[kSkyTextureCount] = {}; // black, morning, afternoon, night
    std::uint8_t quitToTitle = 0;
    std::uint8_t scriptFlag = 0; // for scripts only; cleared when a quest starts
    char mainScriptName[kScriptNameBytes] = {}; // the script last started in slot 0
    ScriptHolder scripts;
};
