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
    Image image;
    if (!DecodeImage(data, size, &image, error))
        return gpu::kFail;
    if (colorKey != 0)
        std::replace(image.pixels.begin(), image.pixels.end(), colorKey, 0u);
    gpu::Texture* texture = nullptr;
    gpu::Result r = device->CreateTexture(
        image.width, image.height, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &texture);
    if (gpu::Failed(r)) {
        if (error)
            *error = "the device refused a texture of that size";
        return r;
    }
    gpu::LockedRect rect;
    texture->LockRect(0, &rect, 0);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch,
            &image.pixels[size_t(y) * image.width], size_t(image.width) * 4);
    texture->UnlockRect(0);
    *out = texture;
    return gpu::kOk;
}

} // namespace dx
