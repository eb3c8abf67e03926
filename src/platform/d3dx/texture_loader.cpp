#include "platform/d3dx/texture_loader.h"

#include "platform/d3dx/image_decode.h"

#include <algorithm>
#include <cstring>

namespace dx {

gpu::Result CreateTextureFromFileInMemory(gpu::Device* device, const void* data, size_t size,
    gpu::Color colorKey, gpu::Texture** out, std::string* error)
{
    if (!device || !out)
        return gpu::kInvalidCall;
    int width = 0, height = 0;
    if (!ReadImageSize(data, size, &width, &height, error))
        return gpu::kFail;
    gpu::Texture* texture = nullptr;
    gpu::Result r
        = device->CreateTexture(width, height, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &texture);
    if (gpu::Failed(r)) {
        if (error)
            *error = "the device refused a texture of that size";
        return r;
    }
    // Decoded straight into the texture's own copy.
    gpu::LockedRect rect;
    texture->LockRect(0, &rect, 0);
    if (!DecodeImageInto(data, size, rect.bits, static_cast<size_t>(rect.pitch), error)) {
        texture->UnlockRect(0);
        texture->Release();
        return gpu::kFail;
    }
    if (colorKey != 0)
        for (int y = 0; y < height; ++y) {
            auto* row
                = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch);
            std::replace(row, row + width, colorKey, 0u);
        }
    texture->UnlockRect(0);
    *out = texture;
    return gpu::kOk;
}

} // namespace dx
