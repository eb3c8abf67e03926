#include "content/now_loading_image.h"
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"
#include "platform/d3dx/texture_loader.h"

#include <cstdio>
#include <string>

TextureHandle* cTextureManager::LoadNowLoading(int index)
{
    cGraphicsManager& gm = g_graphicsManager;
    if (!gm.device || !HandleAndSlotFree(index))
        return nullptr;
    TextureSlot& t = gm.textureSlots[index];
    std::string error;
    if (gpu::Failed(dx::CreateTextureFromFileInMemory(
            gm.device, kNowLoadingPng, kNowLoadingPngSize, 0, &t.texture, &error))) {
        std::fprintf(stderr, "%s: %s\n", kNowLoadingName, error.c_str());
        return nullptr;
    }
    if (gpu::Failed(t.texture->GetLevelDesc(0, &t.desc))) {
        gm.ReleaseTexture(index);
        return nullptr;
    }
    t.colorKey = 0;
    return Register(index, kNowLoadingName);
}
