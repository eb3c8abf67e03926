#pragma once

#include "platform/gpu/device.h"

#include <cstddef>
#include <string>

namespace dx {

// A managed one-level A8R8G8B8 texture of exactly the image's size from PNG or BMP bytes.
// Pixels equal to a non-zero colour key become transparent black. On failure *out is
// untouched and *error says why.
gpu::Result CreateTextureFromFileInMemory(gpu::Device* device, const void* data, size_t size,
    gpu::Color colorKey, gpu::Texture** out, std::string* error);
// Frees the pixels of a texture just made by CreateTextureFromFileInMemory from these bytes and
// keeps a copy of the file instead, decoded again when the texture is first drawn, copied from
// or locked: for an image loaded long before it is shown.
void HoldTextureAsFile(gpu::Texture* texture, const void* data, size_t size, gpu::Color colorKey);

} // namespace dx
