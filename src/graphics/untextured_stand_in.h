#pragma once

#include "graphics/texture_handle.h"
#include "platform/gpu/device.h"

// What a draw through an effect samples where its texture is missing: one white texel, so
// that the draw shows its colours alone. One per device, in the managed pool (a reset
// keeps it).
gpu::Texture* UntexturedStandIn(gpu::Device* device);

// The handle's texture, or the white stand-in when it has none.
gpu::Texture* TextureOrStandIn(gpu::Device* device, TextureHandle* handle);
