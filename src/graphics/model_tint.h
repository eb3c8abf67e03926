#pragma once

#include "platform/d3dx/math.h"

#include <cstdint>

// The progress tint of the models: its colour (R, G, B, A in 0 to 255), the switch that
// tints every model, and the flag that tints white skinned models too.
struct ModelTint {
    dx::Vec4 colour { 255, 255, 255, 255 };
    bool tintSwitch = false;
    bool secondFlag = false;
};

// Where the model draws read the tint: installed by the game world, which owns it.
// Without a reader nothing is tinted.
using ModelTintReader = ModelTint (*)();
void SetModelTintReader(ModelTintReader reader);
ModelTint ReadModelTint();
