/*
 * Creates flat quads in the graphics manager's sprite slots and changes them in place. Corners run
 * top right, bottom right, top left, bottom left, and the size and texture coordinate functions
 * rely on that order. Those two edit the vertices themselves, while position and scale only
 * replace a matrix.
 */
#include "graphics/sprite_ops.h"

#include "graphics/graphics_manager.h"

namespace {

// The slot's quad when the slot is in use and holds one, else null.
SpriteSlot* UsedQuad(int slot)
{
    if (slot < 0 || slot >= kSpriteSlotCount)
        return nullptr;
    SpriteSlot& s = g_graphicsManager.spriteSlots[slot];
    // Callers write vertices 0 to 3, so a three-vertex sprite is refused.
    if (!s.used || !s.quad() || s.quad()->vertexCount < 4)
        return nullptr;
    return &s;
}

SpriteSlot* Used(int slot)
{
    if (slot < 0 || slot >= kSpriteSlotCount || !g_graphicsManager.spriteSlots[slot].used)
        return nullptr;
    return &g_graphicsManager.spriteSlots[slot];
}

// The buffers are copies of the vertices, filled only when missing; dropping them makes the next
// draw copy the edited vertices.
void DropBuffers(SpriteSlot& s)
{
    gpu::SafeRelease(s.positionBuffer);
    gpu::SafeRelease(s.uvBuffer);
}

} // namespace

int FindFreeSpriteSlot()
{
    for (int i = 0; i < kSpriteSlotCount; ++i)
        if (!g_graphicsManager.spriteSlots[i].used)
            return i;
    return -1;
}

int CreateSpriteQuad(int slot, float x, float y, float width, float height, int texture)
{
    const SpriteInputVertex v[4] = {
        { x + width, y, 0.0f, 0xFFFFFFFFu },
        { x + width, y + height, 0.0f, 0xFFFFFFFFu },
        { x, y, 0.0f, 0xFFFFFFFFu },
        { x, y + height, 0.0f, 0xFFFFFFFFu },
    };
    if (g_graphicsManager.CreateSprite(slot, 0, texture, 1, kBlendOpaque, 4, v) < 0)
        return -1;
    SpriteVertex* q = g_graphicsManager.spriteSlots[slot].quad()->vertices;
    // CreateSprite zeroes the texture coordinates, so they are set here, before a first draw
    // copies them.
    const float uv[4][2] = { { 1, 0 }, { 1, 1 }, { 0, 0 }, { 0, 1 } };
    for (int i = 0; i < 4; ++i) {
        q[i].u = uv[i][0];
        q[i].v = uv[i][1];
    }
    return slot;
}

void SetSpriteUv(int slot, float leftU, float topV, float rightU, float bottomV)
{
    SpriteSlot* s = UsedQuad(slot);
    if (!s)
        return;
    SpriteVertex* q = s->quad()->vertices;
    q[0].u = rightU;
    q[0].v = topV;
    q[1].u = rightU;
    q[1].v = bottomV;
    q[2].u = leftU;
    q[2].v = topV;
    q[3].u = leftU;
    q[3].v = bottomV;
    DropBuffers(*s);
}

void SetSpriteSize(int slot, float width, float height)
{
    SpriteSlot* s = UsedQuad(slot);
    if (!s)
        return;
    SpriteVertex* q = s->quad()->vertices;
    // The top left corner, vertex 2, stays put: at x = 10, a width of 100 puts the right edge at
    // 110.
    q[0].x = q[2].x + width;
    q[1].x = q[2].x + width;
    q[1].y = q[2].y + height;
    q[3].y = q[2].y + height;
    s->width = width;
    s->height = height;
    DropBuffers(*s);
}

void SetSpritePosition(int slot, float x, float y)
{
    // Replaces the earlier offset, which adds to the x and y built into the vertices.
    if (SpriteSlot* s = Used(slot))
        s->positionMatrix = dx::MatrixTranslation(x, y, 0.0f);
}

void SetSpriteScale(int slot, float sx, float sy)
{
    if (SpriteSlot* s = Used(slot))
        s->scaleMatrix = dx::MatrixScaling(sx, sy, 0.0f);
}
