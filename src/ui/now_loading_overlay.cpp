/*
 * Prepares a hidden black cover and a label in the bottom right corner, and advances the label's
 * script only while the label is shown. Setup fills the one shared instance.
 */
#include "ui/now_loading_overlay.h"

#include "core/system_context.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"
#include "ui/anm_scripts.h"

void cNowLoadingOverlay::Setup()
{
    const SystemContext& context = GetSystemContext();
    background.CreateScreenCover(kCoverPriority);

    cTextureManager& textures = GetTextureManager();
    labelTexture = textures.LoadNowLoading(textures.FindFreeHandle());
    label.CreateFromTexture(labelTexture);
    label.SetBlendMode(kBlendAlpha);
    // Needs the size set by CreateFromTexture: a label 200 wide on a screen 1280 wide stands at
    // 1280 - 200 - 32 = 1048.
    label.SetPosition(static_cast<float>(context.screenWidth) - label.size[0] - kLabelMargin,
        static_cast<float>(context.screenHeight) - label.size[1] - kLabelMargin);
    label.SetPriority(kLabelPriority);
    label.Hide();
    label.SetScript(AnmPulse128);
}

void cNowLoadingOverlay::Update()
{
    if (label.shown)
        label.UpdateAnimation();
}

cNowLoadingOverlay& GetNowLoadingOverlay()
{
    static cNowLoadingOverlay overlay;
    return overlay;
}

void DestroyNowLoadingOverlay()
{
    cNowLoadingOverlay& overlay = GetNowLoadingOverlay();
    // The label still uses the texture here; its Release below ends that use through the stored
    // slot number, not the handle.
    ReleaseTextureHandle(overlay.labelTexture);
    overlay.labelTexture = nullptr;
    overlay.label.Release();
    overlay.background.Release();
}
