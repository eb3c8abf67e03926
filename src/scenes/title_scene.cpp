/*
 * Builds the title, steps it and takes it down. The first Update runs Setup, which loads the
 * textures, hands them to the sprites and emitters and starts the fade-in; later calls wait for
 * the fade, start the music once and then leave each frame to the menu until it sets state 4. The
 * scene keeps the texture handles beside the sprites and gives them back itself. The destructor
 * ends with the hand-over to the task the menu chose.
 */
#include "scenes/title_scene.h"

#include "core/system_context.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"
#include "scenes/logo_scene.h"
#include "scenes/save_load.h"
#include "scenes/scene_fade.h"
#include "scenes/scene_layout.h"
#include "scenes/scene_tasks.h"
#include "sound/sound_manager.h"
#include "ui/anm_scripts.h"
#include "ui/select_menu.h"
#include "world/progress_record.h"

// Row i is the image of layer i, so the order must follow the Layer enum. A path has room for 127
// bytes and its terminator.
const char kTitleLayerImages[kTitleLayerCount][128] = {
    "sys/titlelogo.png",
    "sys/pushstartbutton.png",
    "sys/newgame.png",
    "sys/loadgame.png",
    "sys/quit.png",
    "sys/sitacursor.png",
    "sys/yubicursor.png",
};

namespace {

constexpr const char* kTitleBgm = "bgm/game_kagemusica_3_theme14.ogg";
constexpr std::int32_t kTitleBgmFadeTicks = 30;
constexpr const char* kBackgroundImage = "sys/titlebg.png";
constexpr const char* kMaskImage = "sys/titlemask.png";
constexpr const char* kSparkImage = "sys/spark.bmp";
constexpr const char* kSmokeImage = "sys/smoke.bmp";
constexpr float kMaskY = 180.0f;
constexpr int kLogoRaise = 50; // the logo's top stands at half its height less this
constexpr int kPromptLift = 120; // the prompt's bottom stands this far above the screen's

void Place(cObj2D& sprite, int x, int y)
{
    sprite.SetPosition(static_cast<float>(x), static_cast<float>(y));
}

// Takes the pointer by reference to null the member itself, so a second call on it does nothing.
void ReleaseHandle(TextureHandle*& handle)
{
    if (handle)
        ReleaseTextureHandle(handle);
    handle = nullptr;
}

} // namespace

void PlayTitleBgm()
{
    GetSoundManager().PlayBgm(kTitleBgm, kTitleBgmFadeTicks);
}

cTitleScene::~cTitleScene()
{
    // The sprites go before the textures, so that no texture is still in use when it is
    // given back.
    ReleaseSprites();
    FreeResources();
    HandOverToNextTask(nextTask);
}

bool cTitleScene::Update()
{
    switch (state) {
    case 0:
        Setup();
        break;
    case 1:
        cLogoScene::WaitFadeIn(state);
        break;
    case 2:
        PlayTitleBgm();
        state = 3;
        break;
    case 3:
        UpdateMenu();
        break;
    case 4:
        // The menu's last call still returns false with state 4; the next Update comes here, makes
        // it 5 and returns true.
        state = 5;
        break;
    default:
        break;
    }
    // These also run in the frame of Setup, which has created the mask and both emitters by then.
    mask.UpdateAnimation();
    spark.UpdateBillboardMatrix();
    smoke.UpdateBillboardMatrix();
    return state > 4;
}

void cTitleScene::Setup()
{
    const SystemContext& context = GetSystemContext();
    device = context.graphics ? context.graphics->device : nullptr;
    SetupLayers();
    SetupBackdrop();
    SetupEmitters();
    StartFadeFromBlack();
    SetupCamera();
    // The reset comes before the menu can run, so it does not wipe a record loaded from there.
    GetProgressRecord().Reset();
    state = 1;
}

void cTitleScene::SetupLayers()
{
    for (int i = 0; i < kTitleLayerCount; ++i) {
        layerTextures[i] = GetTextureManager().Load(kTitleLayerImages[i]);
        layers[i].CreateFromTexture(layerTextures[i]);
        layers[i].SetBlendMode(kBlendAlpha);
        layers[i].SetPriority(kLayerPriority + i);
        // Entries and cursors stay hidden until the menu brings them in; only the logo and the
        // prompt are shown below.
        layers[i].Hide();
    }
    const TextureHandle* logo = layerTextures[kLogoLayer];
    // A logo 400 pixels high gets its top at 400 / 2 - 50 = 150; one less than 100 high starts
    // above the screen's edge.
    Place(layers[kLogoLayer], CentredX(TextureWidth(logo)), TextureHeight(logo) / 2 - kLogoRaise);
    layers[kLogoLayer].Show();
    const TextureHandle* prompt = layerTextures[kPromptLayer];
    Place(layers[kPromptLayer], CentredX(TextureWidth(prompt)),
        GetSystemContext().screenHeight - TextureHeight(prompt) - kPromptLift);
    layers[kPromptLayer].SetScript(AnmPulse128);
    layers[kPromptLayer].Show();
}

void cTitleScene::SetupBackdrop()
{
    backgroundTexture = GetTextureManager().Load(kBackgroundImage);
    background.CreateFromTexture(backgroundTexture);
    background.SetBlendMode(kBlendAlpha);
    background.SetPriority(kBackgroundPriority);
    background.Show();

    maskTexture = GetTextureManager().Load(kMaskImage);
    mask.CreateFromTexture(maskTexture);
    mask.SetBlendMode(kBlendAlpha);
    mask.SetColor(kMaskColor);
    mask.SetPosition(0.0f, kMaskY);
    mask.SetPriority(kMaskPriority);
    mask.SetScript(AnmSlowPulse);
    mask.Show();
}

void cTitleScene::SetupEmitters()
{
    sparkTexture = GetTextureManager().Load(kSparkImage);
    spark.sizeRange = 30.0f;
    spark.sizeBase = 20.0f;
    spark.value1Range = 2.0f;
    spark.value1Base = 5.0f;
    // Only red, green and blue are set; w keeps the emitter's own value.
    spark.colorBase = { 0.3f, 1.0f, 0.3f, spark.colorBase.w };
    spark.Create(device);
    spark.position = { 0.0f, -20.0f, 0.0f, 1.0f };
    spark.texture = sparkTexture;

    smokeTexture = GetTextureManager().Load(kSmokeImage);
    smoke.sizeRange = 30.0f;
    smoke.sizeBase = 40.0f;
    smoke.velocityRange = { 12.0f, -15.0f, 12.0f, smoke.velocityRange.w };
    smoke.velocityBase = { -6.0f, 5.0f, -6.0f, smoke.velocityBase.w };
    smoke.value1Range = 2.0f;
    smoke.value1Base = 2.0f;
    smoke.colorBase = { 0.3f, 1.0f, 1.0f, smoke.colorBase.w };
    smoke.acceleration.y = 0.0f;
    smoke.position = { 0.0f, 50.0f, 50.0f, 1.0f };
    smoke.reducedResolution = 1; // soft, and nothing stands in front of it
    smoke.Create(device);
    smoke.texture = smokeTexture;
}

// Camera 1 looks along +z from just behind the emitters, so that the 3D pass shows them.
void cTitleScene::SetupCamera()
{
    Camera& camera = GetCameras()[1];
    // From z -21 the spark at z 0 lies about 21 units ahead and the smoke at z 50 about 71.
    camera.position = { 0.0f, 51.0f, -20.999992f, 1.0f };
    camera.rotation = { 0.0f, 0.0f, 0.0f, 1.0f };
    camera.UpdateFromMatrix();
    camera.view = dx::MatrixLookAtLH(camera.eye, camera.lookAt, camera.up);
}

void cTitleScene::FreeResources()
{
    // These two still exist here only when the scene ends while the load screen or the question
    // menu is open; otherwise the pointers are null.
    DeleteSaveLoad(saveLoad);
    saveLoad = nullptr;
    DeleteSelectMenu(questionMenu);
    questionMenu = nullptr;
    for (TextureHandle*& handle : layerTextures)
        ReleaseHandle(handle);
    ReleaseHandle(backgroundTexture);
    ReleaseHandle(maskTexture);
    ReleaseHandle(sparkTexture);
    ReleaseHandle(smokeTexture);
}

void cTitleScene::ReleaseSprites()
{
    mask.Release();
    background.Release();
    for (cCharLayer& layer : layers)
        layer.Release();
}
