/*
 * Decodes an image file into a managed texture, either at once or later from a kept copy of the
 * file. Both ways go through DecodeKeyed, so a texture restored later gets the pixels it had at
 * creation, provided the same colour key is passed.
 */
#include "platform/d3dx/texture_loader.h"

#include "platform/d3dx/image_decode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace dx {

namespace {

// The image's pixels into `height` rows of `pitch` bytes, the colour key's made transparent.
bool DecodeKeyed(const void* data, size_t size, gpu::Color colorKey, void* rows, size_t pitch, int width,
    int height, std::string* error)
{
    if (!DecodeImageInto(data, size, rows, pitch, error))
        return false;
    // Key 0 means no key. The comparison covers all 32 bits, alpha included, so 0xFFFF00FF matches
    // opaque magenta only.
    if (colorKey != 0)
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rows) + size_t(y) * pitch);
            std::replace(row, row + width, colorKey, 0u);
        }
    return true;
}

} // namespace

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
    const bool decoded
        = DecodeKeyed(data, size, colorKey, rect.bits, static_cast<size_t>(rect.pitch), width, height, error);
    // Unlocked before the result is looked at, so the failure path releases a texture that is no
    // longer locked.
    texture->UnlockRect(0);
    if (!decoded) {
        texture->Release();
        return gpu::kFail;
    }
    *out = texture;
    return gpu::kOk;
}

void HoldTextureAsFile(gpu::Texture* texture, const void* data, size_t size, gpu::Color colorKey)
{
    // Copies of the callback share this one buffer, and the caller may free data once this
    // returns.
    auto file = std::make_shared<std::vector<uint8_t>>(
        static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    const int width = static_cast<int>(texture->width());
    const int height = static_cast<int>(texture->height());
    // The size is captured by value, so the callback needs no pointer to the texture. It does not
    // resize pixels, which must arrive with width * height elements.
    texture->HoldAsSource([file, colorKey, width, height](std::vector<uint32_t>& pixels) {
        // The bytes decoded once already: they decode the same again.
        DecodeKeyed(
            file->data(), file->size(), colorKey, pixels.data(), size_t(width) * 4, width, height, nullptr);
    });
}

} // namespace dx
