/*
 * Supplies a texture for draws whose handle has none, a single white texel made on first need and
 * kept for later calls.
 */
#include "graphics/untextured_stand_in.h"

#include "graphics/texture_manager.h"

gpu::Texture* UntexturedStandIn(gpu::Device* device)
{
    static gpu::Texture* white = nullptr;
    if (white && white->device() == device)
        return white;
    // Reached on first use or after a change of device, since a texture belongs to the device that
    // made it.
    gpu::SafeRelease(white);
    if (gpu::Failed(device->CreateTexture(1, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &white)))
        return nullptr;
    gpu::LockedRect rect;
    if (!gpu::Failed(white->LockRect(0, &rect, 0))) {
        *static_cast<uint32_t*>(rect.bits) = 0xFFFFFFFFu;
        white->UnlockRect(0);
    }
    return white;
}

gpu::Texture* TextureOrStandIn(gpu::Device* device, TextureHandle* handle)
{
    gpu::Texture* texture = GetHandleTexture(handle);
    return texture ? texture : UntexturedStandIn(device);
}
