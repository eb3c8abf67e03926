#pragma once

#include "platform/d3dx/effect.h"
#include "platform/gpu/device.h"

// Reads an effect file from the current archive and creates it on the device. A missing
// member or a broken file returns a failure and prints the file name and the reason on
// stderr.
gpu::Result LoadEffectFromArchive(gpu::Device* device, const char* name, dx::Effect** out);
