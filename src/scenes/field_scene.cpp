/*
 * Sets up the field scene, runs its frame and frees what it holds. Update goes from input and
 * camera tweens through the field and its scripts to the quest camera and the death check, and
 * ends with StepFlow, which acts on the state the earlier steps left. Init must come first, as it
 * sets the camera that Update uses unchecked.
 */
#include "scenes/field_scene.h"

#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "scripting/scenario_player.h"
#include "ui/select_menu.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cstdio>

namespace {

// The order gives the sky indexes, since Init loads image i into skyTextures[i].
constexpr const char* kSkyImages[cScriptOwner::kSkyTextureCount]
    = { "sys/bgblack.png", "sys/bgmoning.png", "sys/bgafter.png", "sys/bgnight.png" };
constexpr int kSkyPriority = 10;
// Where camera 1 stands when the scene is set up.
constexpr dx::Vec4 kStartCameraPosition { 0.0f, 35.625008f, -83.999992f, 1.0f };
constexpr dx::Vec4 kStartCameraRotation { 0.15f, 0.0f, 0.0f, 0.0f };

} // namespace

cFieldScene::cFieldScene()
{
    skySprite.ResetHandle();
}

// The sky sprite goes before its textures, so that they can be freed.
cFieldScene::~cFieldScene()
{
    skySprite.Release();
    FreeResources();
}

void cFieldScene::Init()
{
    device = g_graphicsManager.device;
    field.device = device;
    if (!field.skinnedEffect.effect)
        field.skinnedEffect.Load(device, kSkinnedMeshEffect);
    scripts.owner = this;
    currentCamera = &GetCameras()[1];
    statusWindow.Setup();
    battleInfo.LoadImages();
    fieldCamera.camera = currentCamera;
    GetItemDropper().SetItemList(&field.itemList);
    // A sky keeps its file until it is first drawn: a quest's or the town's set-up shows the
    // one it needs while the screen is black, and the others may never show.
    for (int i = 0; i < kSkyTextureCount; ++i)
        skyTextures[i] = GetTextureManager().LoadHeldAsFile(kSkyImages[i]);
    skySprite.CreateFromTexture(skyTextures[kBlackSky]);
    skySprite.SetPosition(0.0f, 0.0f);
    skySprite.SetPriority(kSkyPriority);
    skySprite.Show();
    currentCamera->position = kStartCameraPosition;
    currentCamera->rotation = kStartCameraRotation;
}

bool cFieldScene::LoadScript(const char* name)
{
    // The name is copied into the scene, cut to fit. It must not point into mainScriptName itself,
    // as snprintf does not allow overlapping buffers.
    std::snprintf(mainScriptName, sizeof mainScriptName, "%s", name);
    return CreateScenarioPlayer(scripts, mainScriptName, ScriptHolder::kMainSlot);
}

void cFieldScene::ResetQuestState()
{
    ProgressRecord& progress = GetProgressRecord();
    progress.remainingTargets = 0;
    progress.killCount = 0;
    if (player)
        player->LoadStats();
    scriptFlag = 0;
}

void cFieldScene::Update()
{
    // Set before UpdateControl, so that HandlePlayerInput already returns early in this frame.
    if (GetProgressRecord().data.loadedFlag)
        inputLocked = 1;
    UpdateControl();
    UpdateCameraTweens();
    currentCamera->UpdateFromMatrix();
    currentCamera->view = dx::MatrixLookAtLH(currentCamera->eye, currentCamera->lookAt, currentCamera->up);
    battleInfo.Update();
    statusWindow.Update();
    field.Update();
    UpdateScenarioPlayers(scripts);
    // Follow runs after the field and scripts have updated, and replaces the view built above when
    // it has a camera and is enabled.
    if (inQuest != 0) {
        fieldCamera.Follow();
        CheckDeath();
    }
    StepFlow();
}

void cFieldScene::CheckDeath()
{
    // Only an idle scene can fail, so a death during a banner or after a clear does not break into
    // that flow. StepFlow takes up the failure in the same frame.
    if (state == kSceneIdle && GetProgressRecord().status.hp <= 0)
        state = kSceneQuestFailed;
}

void cFieldScene::FreeResources()
{
    DeleteSelectMenu(retryMenu);
    retryMenu = nullptr;
    // The loop variable refers to the array's own pointer, so the null written below reaches
    // skyTextures.
    for (TextureHandle*& sky : skyTextures) {
        ReleaseTextureHandle(sky);
        sky = nullptr;
    }
}

std::unique_ptr<cScriptScreen> cFieldScene::CreateSaveScreen()
{
    return std::make_unique<cSaveLoad>();
}

std::unique_ptr<cScriptScreen> cFieldScene::CreateQuestSelect()
{
    return std::make_unique<cQuestSelect>();
}
