/*
 * Shows one image through a fade in, a hold and a fade out, one state step per call of Update.
 * Setup starts the first fade and StartFadeOut the second, and both waits poll the same fade
 * overlay. The title task is started by the destructor, not by Update.
 */
#include "scenes/logo_scene.h"

#include "core/task.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"
#include "scenes/scene_fade.h"
#include "scenes/scene_layout.h"
#include "scenes/scene_tasks.h"

namespace {

constexpr const char* kLogoImage = "sys/logo.png";

} // namespace

cLogoScene::~cLogoScene()
{
    StartSceneTask(TitleTask);
    // The sprite goes first, so that the texture is no longer in use and is freed.
    logo.Release();
    if (logoTexture)
        ReleaseTextureHandle(logoTexture);
    logoTexture = nullptr;
}

bool cLogoScene::Update()
{
    switch (state) {
    case 0:
        Setup();
        break;
    case 1:
        WaitFadeIn(state);
        break;
    case 2:
        Hold();
        break;
    case 3:
        StartFadeOut();
        break;
    case 4:
        WaitFadeOut();
        break;
    case 5:
        state = 6;
        break;
    default:
        break;
    }
    return state > 5;
}

void cLogoScene::WaitFadeIn(std::int32_t& state)
{
    if (IsFadeIdle())
        state = 2;
}

void cLogoScene::Setup()
{
    logoTexture = GetTextureManager().Load(kLogoImage);
    logo.CreateFromTexture(logoTexture);
    logo.SetBlendMode(kBlendAlpha);
    logo.SetPosition(static_cast<float>(CentredX(TextureWidth(logoTexture))),
        static_cast<float>(CentredY(TextureHeight(logoTexture))));
    logo.SetPriority(kPriority);
    logo.Show();
    StartFadeFromBlack();
    state = 1;
}

void cLogoScene::Hold()
{
    // The old value is compared: calls 1 to 121 see 0 to 120 and go on, call 122 sees 121 and ends
    // the hold.
    if (holdCounter++ > kHoldLimit) {
        state = 3;
        holdCounter = 0;
    }
}

void cLogoScene::StartFadeOut()
{
    StartFadeToBlack();
    state = 4;
}

void cLogoScene::WaitFadeOut()
{
    if (IsFadeIdle())
        state = 5;
}
