#include "content/now_loading_image.h"
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"

// The slot keeps the embedded bytes, so a device reset makes the label from them again.
TextureHandle* cTextureManager::LoadNowLoading(int index)
{
    if (!g_graphicsManager.device || !HandleAndSlotFree(index))
        return nullptr;
    if (g_graphicsManager.LoadTextureFromMemory(index, kNowLoadingName, kNowLoadingPng, kNowLoadingPngSize)
        != index)
        return nullptr;
    return Register(index, kNowLoadingName);
}
