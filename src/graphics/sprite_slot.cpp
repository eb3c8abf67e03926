/*
 * Puts a slot back to its unused state; pointers are only overwritten, so what they own must be
 * released first.
 */
#include "graphics/sprite_slot.h"

void SpriteSlot::Reset()
{
    used = 0;
    type = kSpriteNone;
    priority = -1;
    texture = -1;
    blendMode = kBlendNone;
    shown = 0;
    stateBlock = nullptr;
    angle = 0.0f;
    width = 0.0f;
    height = 0.0f;
    alphaRef = 0;
    alpha = 255;
    stencilFlag = 0;
    stencilRef = 0;
    positionBuffer = nullptr;
    uvBuffer = nullptr;
    geometry = nullptr;
}
