#pragma once

#include "core/tween.h"
#include "platform/d3dx/math.h"
#include "scripting/script_holder.h"
#include "ui/obj2d.h"
#include "ui/status_window.h"
#include "world/field.h"
#include "world/progress_data.h"

#include <cstdint>
#include <memory>

struct Camera;
struct TextureHandle;
class cChara;
class cPlayer;
class cScriptScreen;

// The states of the scene's quest flow; scripts and the scenario player set or test some.
enum SceneFlowState : std::int32_t {
    kSceneIdle = 0,
    kSceneTalk = 1, // a talk script runs in slot 1
    kSceneTalkEnded = 2, // the camera goes back after a talk
    kSceneCameraBack = 3, // waits for the camera tweens, then unlocks the input
    kSceneQuestStart = 4, // fades out to start (or restart) the quest
    kSceneQuestLoad = 5,
    kSceneQuestFadeIn = 6,
    kSceneQuestShown = 7,
    kSceneStartBanner = 8,
    kSceneQuestRunning = 9, // waits for the start banner, then unlocks the input
    kSceneQuestFailed = 10,
    kSceneFailedBanner = 11,
    kSceneRetryQuestion = 12,
    kSceneQuestCleared = 13,
    kSceneClearBanner = 14,
    kSceneReward = 15, // the reward message holds
    kSceneLeaveQuest = 16, // fades out to go back
    kSceneBackInTown = 17,
    kSceneBackToMainScript = 18,
    kSceneResumeTalk = 19,
    kSceneTalkFadeIn = 20,
};

// The scene that runs scripts (the field scene): the field with its characters, the camera,
// the sky and the status window, the flags of the quest flow and the script holder. Script
// commands and the scenario player read and write these fields directly and call the
// operations below; the virtual operations are what only the scene itself can do. The scene
// owns the script holder and the field.
class cScriptOwner {
public:
    static constexpr int kSkyTextureCount = 4;
    static constexpr int kBlackSky = 0;

    cScriptOwner();
    // The scripts go first, the field last.
    virtual ~cScriptOwner();
    cScriptOwner(const cScriptOwner&) = delete;
    cScriptOwner& operator=(const cScriptOwner&) = delete;

    // The follow camera of quests stops following the player.
    virtual void DisableFieldCameraFollow() = 0;
    // The save screen (in save mode) and the quest board; null when they cannot be made.
    virtual std::unique_ptr<cScriptScreen> CreateSaveScreen() = 0;
    virtual std::unique_ptr<cScriptScreen> CreateQuestSelect() = 0;

    // Character n: the object of entry n of the field's character list; null outside it.
    cChara* Chara(std::int32_t n) const;

    // The current camera's position, or its rotation, tweened from where it stands to the
    // target over `frames` frames (the scene's camera tweens apply them).
    void MoveCameraTo(std::int32_t frames, const dx::Vec4& target);
    void TurnCameraTo(std::int32_t frames, const dx::Vec4& target);
    // The camera turns over `frames` frames to look at `point`; its position stays.
    void TurnCameraToPoint(std::int32_t frames, const dx::Vec4& point);
    // Character a turns over `frames` frames to face character b (heading only); nothing
    // when either is not an index of the character list.
    void TurnCharaToChara(std::int32_t a, std::int32_t b, std::int32_t frames);
    // Character `index` turns over `frames` frames to face the camera (heading only).
    void TurnCharaToCamera(std::int32_t index, std::int32_t frames);
    // The map folder n (0 to 8) of later map loads; the dungeon folders (2 to 7) put the black
    // sky up. Any other n changes nothing.
    void SetMapFolder(std::int32_t n);
    // The camera 60 units behind the player and 30 above, looking at it; nothing without a
    // player.
    void PlaceCameraBehindPlayer();
    // HP and SP full in the progress record, and on the player when there is one.
    void RecoverPlayer();
    // Where the game stands into the progress record: the player's place (when there is a
    // player), the main script, the saved and the current camera.
    void StoreToProgress();
    // Sky texture `index` (0 to 3) on the sky sprite; an index outside them, or a sky image
    // that did not load, leaves the sky as it is.
    void ShowSky(std::int32_t index);

    // The field and what stands in it, loaded by the scripts' map commands.
    cField field;
    cPlayer* player = nullptr; // the field's player, taken after every map load; null before
    std::int32_t inQuest = 0; // 0 in town; non-zero while a quest runs
    std::int32_t state = kSceneIdle; // the quest flow's state
    dx::Vec4 lookAtPoint { 0, 0, 0, 1 }; // the camera aims here while lookAtLocked is set
    std::uint8_t lookAtLocked = 0;
    Camera* currentCamera = nullptr;
    SavedCamera savedCamera; // where the camera stood before a talk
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
