#pragma once

// Sprite operations of the 2D layer on the one graphics manager. Slots that are not in use
// (or out of range) are left alone.

// The first unused sprite slot, or -1 when all are used.
int FindFreeSpriteSlot();
// A quad of the given size at (x, y), priority 0, shown, opaque; the slot or -1.
int CreateSpriteQuad(int slot, float x, float y, float width, float height, int texture);
void SetSpriteUv(int slot, float leftU, float topV, float rightU, float bottomV);
void SetSpriteSize(int slot, float width, float height);
void SetSpritePosition(int slot, float x, float y);
void SetSpriteScale(int slot, float sx, float sy);
