#pragma once

#include "scenes/field_camera.h"
#include "scripting/script_owner.h"
#include "ui/battle_info.h"

#include <cstdint>
#include <memory>

class cSelectMenu;
class cScriptScreen;

// The content of the game scene: the 3D field with the player, monsters and villagers, the
// camera, the sky, the status window and the quest banner, and the two script slots (0 the
// main script, 1 a talk). Each frame it runs player control, the camera, the windows, the
// field and the scripts in a fixed order, then one step of the quest flow (SceneFlowState):
// the start of a quest, death and the retry question, the clear with its reward, the return
// to the main script and the talks. Scripts steer it through its fields and the operations of
// cScriptOwner.
class cFieldScene : public cScriptOwner {
public:
    static constexpr float kWalkSpeed = 1.5f;
    static constexpr std::int32_t kTalkCameraFrames = 30;
    static constexpr std::int32_t kRewardHoldFrames = 120; // the hold ends after one more

    // Every member at its start; the field initialised.
    cFieldScene();
    // FreeResources and the sprites, windows and tweens; then the scripts and the field.
    ~cFieldScene() override;

    // Once, by the game scene: the device, the skinned-mesh effect, the status window, the
    // banner, the item dropper, the sky and camera 1.
    void Init();
    // The script `name` in slot 0 as the main script; false when it cannot be opened.
    bool LoadScript(const char* name);
    // No targets left and no kills, the player's statistics again, the script flag clear.
    void ResetQuestState();
    // One frame.
    void Update();
    // -1 while the retry question is open, then the answer: 0 yes, 1 no.
    std::int32_t AskRetry();
    // The retry menu, if open, and the sky textures no sprite uses any more.
    void FreeResources();

    // The player's input: walking, talking in town, the attacks in a quest.
    void UpdateControl();
    void HandlePlayerInput();
    // Starts a talk with the character in front of the player; false when there is none.
    bool TalkTo();
    // Applies the camera tweens (a frame after each step) and the look-at lock, then steps them.
    void UpdateCameraTweens();

    void DisableFieldCameraFollow() override { fieldCamera.followDisabled = 1; }
    std::unique_ptr<cScriptScreen> CreateSaveScreen() override;
    std::unique_ptr<cScriptScreen> CreateQuestSelect() override;

    gpu::Device* device = nullptr;
    cBattleInfo battleInfo;
    cSelectMenu* retryMenu = nullptr; // the yes/no menu of the retry question, while open
    cFieldCamera fieldCamera;
    std::int32_t holdCounter = 0; // frames of the reward message
    std::uint8_t returnWithOneHp = 0; // the retry was declined
    std::int32_t retryStep = 0; // 0 to 2
    std::int32_t retryAnswer = -1; // taken while the question closes

private:
    void StepFlow();
    void StartQuestScript();
    void CheckDeath();
    void AskToRetry();
    void PayReward();
    void HoldReward();
    void BackInTown();
    void BackToMainScript();
    void ResumeTalk();
    // The restore of the player and the talk partner after a quest or a load.
    void RestoreTalkPlaces();
    std::int32_t TalkIndexOf(const cChara* chara) const;
};
