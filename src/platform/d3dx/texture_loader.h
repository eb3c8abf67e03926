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

} // namespace dx
