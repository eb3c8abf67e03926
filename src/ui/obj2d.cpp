/*
 * Keeps an object's properties and the sprite slot that draws them in step: a setter stores the
 * value, then a small Place or Apply method writes it to the slot. A creation takes a slot and
 * counts one use of the texture, SetTexture moves that use, and Release gives both back, which
 * keeps the counts balanced. Animation scripts arrive through the overridden property methods,
 * whose Add forms start from the stored value and not from the slot.
 */
#include "ui/obj2d.h"

#include "core/system_context.h"
#include "graphics/graphics_manager.h"
#include "graphics/sprite_ops.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_handle.h"
#include "ui/anm_numbers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Raises or lowers the use count of a texture slot; -1 (no texture) is left alone.
void ChangeTextureUse(int textureSlot, int by)
{
    if (textureSlot >= 0 && textureSlot < kTextureSlotCount)
        g_graphicsManager.textureSlots[textureSlot].useCount += by;
}

} // namespace

cObj2D::cObj2D()
{
    // Lets the animation base read this object's position as the start of a path.
    owner = this;
    ResetHandle();
}

cObj2D::~cObj2D()
{
    Release();
}

int cObj2D::CreateFromTexture(TextureHandle* h)
{
    if (!h)
        return CreateQuad(nullptr, -1.0f, -1.0f);
    return CreateQuad(h, static_cast<float>(h->width), static_cast<float>(h->height));
}

int cObj2D::CreateBlank(int width, int height)
{
    return CreateQuad(nullptr, static_cast<float>(width), static_cast<float>(height));
}

int cObj2D::CreateScreenCover(int priority)
{
    const SystemContext& context = GetSystemContext();
    // The setters below need a slot, so the creation comes first; if no slot is free they do
    // nothing and -1 is returned.
    const int slot = CreateBlank(context.screenWidth, context.screenHeight);
    SetBlendMode(kBlendAlpha);
    SetPriority(priority);
    SetColor(0xFF000000u);
    Hide();
    return slot;
}

// A refused or failed creation leaves the object and every use count as they were.
int cObj2D::CreateQuad(TextureHandle* h, float width, float height)
{
    // A second creation would overwrite the slot number and lose the first sprite; call Release
    // before creating again.
    if (spriteSlot != -1)
        return -1;
    const int tex = h ? h->slot : -1;
    const int slot = FindFreeSpriteSlot();
    if (slot < 0 || CreateSpriteQuad(slot, 0.0f, 0.0f, width, height, tex) < 0)
        return -1;
    // Counted only once the quad exists, so the failure return above has nothing to undo.
    ChangeTextureUse(tex, 1);
    texture = h;
    textureSlot = tex;
    spriteSlot = slot;
    shown = true;
    size[0] = width;
    size[1] = height;
    return slot;
}

SpriteSlot* cObj2D::UsedSlot() const
{
    if (spriteSlot < 0 || spriteSlot >= kSpriteSlotCount)
        return nullptr;
    SpriteSlot& s = g_graphicsManager.spriteSlots[spriteSlot];
    // Null covers both an object without a slot and one whose slot is no longer in use, so callers
    // need a single test.
    return s.used ? &s : nullptr;
}

void cObj2D::Show()
{
    if (spriteSlot < 0)
        return;
    shown = true;
    if (SpriteSlot* s = UsedSlot())
        s->shown = 1;
}

void cObj2D::Hide()
{
    if (spriteSlot < 0)
        return;
    shown = false;
    // The slot marks a hidden sprite with 2 and a shown one with 1; 0 is not written here.
    if (SpriteSlot* s = UsedSlot())
        s->shown = 2;
}

void cObj2D::SetPosition(const float xyz[3])
{
    SetPosition(xyz[0], xyz[1], xyz[2]);
}

void cObj2D::SetPosition(float x, float y, float z)
{
    if (spriteSlot < 0)
        return;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    Place();
}

void cObj2D::SetColor(std::uint32_t argb)
{
    if (spriteSlot < 0)
        return;
    // alphaByte is not touched: after SetColor(0x80FF0000) the slot's alpha is 128, but AddAlpha
    // still starts from the earlier held alpha.
    color = argb;
    ApplyColor();
}

void cObj2D::SetAlphaByte(std::uint8_t alpha)
{
    if (spriteSlot < 0)
        return;
    alphaByte = alpha;
    // Swaps the top byte only: 0xFF102030 with alpha 0x80 becomes 0x80102030.
    color = (color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
    ApplyColor();
}

void cObj2D::SetPriority(int p)
{
    if (spriteSlot < 0)
        return;
    priority = p;
    if (SpriteSlot* s = UsedSlot())
        s->priority = p;
}

void cObj2D::SetBlendMode(int mode)
{
    // Unlike the other properties the mode has no copy in this object, so without a slot in use it
    // is simply dropped.
    if (SpriteSlot* s = UsedSlot()) {
        s->blendMode = mode;
        g_graphicsManager.BuildSpriteStateBlock(spriteSlot);
    }
}

void cObj2D::SetTexture(TextureHandle* h)
{
    if (spriteSlot < 0 || h == texture)
        return;
    // Goes by the stored slot number, so the old handle is not read here.
    ChangeTextureUse(textureSlot, -1);
    texture = h;
    textureSlot = h ? h->slot : -1;
    ChangeTextureUse(textureSlot, 1);
    if (SpriteSlot* s = UsedSlot())
        s->texture = textureSlot;
}

void cObj2D::SetUVRect(int x0, int y0, int x1, int y1)
{
    if (spriteSlot < 0 || !texture || texture->width <= 0 || texture->height <= 0)
        return;
    const float w = static_cast<float>(texture->width);
    const float h = static_cast<float>(texture->height);
    // Pixels become fractions of the texture: in an atlas 250 wide, x 75 to 100 gives 0.3 to 0.4.
    // The guard above keeps the division away from zero.
    SetSpriteUv(spriteSlot, x0 / w, y0 / h, x1 / w, y1 / h);
}

void cObj2D::SetUVExtent(const TextureHandle* other)
{
    if (spriteSlot < 0 || !texture || !other || texture->width <= 0 || texture->height <= 0)
        return;
    // A 100 x 50 image inside a 400 x 200 texture ends at (0.25, 0.25).
    SetSpriteUv(spriteSlot, 0.0f, 0.0f, static_cast<float>(other->width) / static_cast<float>(texture->width),
        static_cast<float>(other->height) / static_cast<float>(texture->height));
}

void cObj2D::Release()
{
    if (UsedSlot())
        g_graphicsManager.ReleaseSprite(spriteSlot);
    // Done even if the sprite itself is already gone. ResetHandle then sets the slot numbers to
    // -1, so a second Release changes no count.
    ChangeTextureUse(textureSlot, -1);
    ResetHandle();
}

void cObj2D::ResetHandle()
{
    // Called alone on an object that holds a sprite, this would forget the slot and the texture
    // use without returning them. The script and channels of the animation base are not reset.
    offset[0] = offset[1] = 0.0f;
    position[0] = position[1] = position[2] = 0.0f;
    size[0] = size[1] = 0.0f;
    scale[0] = scale[1] = 1.0f;
    rotation = 0.0f;
    color = 0xFFFFFFFFu;
    priority = 0;
    spriteSlot = -1;
    textureSlot = -1;
    alphaRef = 255;
    texture = nullptr;
    alphaByte = 255;
    shown = false;
}

void cObj2D::Place()
{
    SetSpritePosition(spriteSlot, offset[0] + position[0], offset[1] + position[1]);
}

void cObj2D::ApplyScale()
{
    SetSpriteScale(spriteSlot, scale[0], scale[1]);
}

void cObj2D::ApplyAngle()
{
    // The slot takes radians: 180 degrees become about 3.1416.
    if (SpriteSlot* s = UsedSlot())
        s->angle = rotation * kRadiansPerDegree;
}

void cObj2D::ApplyColor()
{
    SpriteSlot* s = UsedSlot();
    if (!s)
        return;
    // Written before the type test, because text sprites and slots without a quad take only the
    // alpha, not the colour.
    s->alpha = static_cast<std::int32_t>(color >> 24);
    if (s->type == kSpriteText || !s->quad())
        return;
    SpriteQuadGeometry& quad = *s->quad();
    for (int i = 0; i < quad.vertexCount; ++i)
        quad.vertices[i].color = color;
}

void cObj2D::ApplyAlphaRef()
{
    if (SpriteSlot* s = UsedSlot())
        s->alphaRef = alphaRef;
}

void cObj2D::SetX(float v)
{
    if (spriteSlot < 0)
        return;
    position[0] = v;
    Place();
}

void cObj2D::SetY(float v)
{
    if (spriteSlot < 0)
        return;
    position[1] = v;
    Place();
}

void cObj2D::AddX(float v)
{
    // The qualified call bypasses virtual dispatch: a derived class that overrides SetX does not
    // see moves made through AddX. The other Add methods for position, scale and rotation do the
    // same.
    if (spriteSlot >= 0)
        cObj2D::SetX(position[0] + v);
}

void cObj2D::AddY(float v)
{
    if (spriteSlot >= 0)
        cObj2D::SetY(position[1] + v);
}

void cObj2D::SetScaleX(float v)
{
    if (spriteSlot < 0)
        return;
    scale[0] = v;
    ApplyScale();
}

void cObj2D::SetScaleY(float v)
{
    if (spriteSlot < 0)
        return;
    scale[1] = v;
    ApplyScale();
}

void cObj2D::AddScaleX(float v)
{
    if (spriteSlot >= 0)
        cObj2D::SetScaleX(scale[0] + v);
}

void cObj2D::AddScaleY(float v)
{
    if (spriteSlot >= 0)
        cObj2D::SetScaleY(scale[1] + v);
}

void cObj2D::SetRotation(float degrees)
{
    if (spriteSlot < 0)
        return;
    rotation = degrees;
    ApplyAngle();
}

void cObj2D::AddRotation(float degrees)
{
    if (spriteSlot >= 0)
        cObj2D::SetRotation(rotation + degrees);
}

void cObj2D::SetVisible(float v)
{
    // Scripts pass every value as a float; exactly 0 hides, anything else shows.
    if (v == 0.0f)
        Hide();
    else
        Show();
}

void cObj2D::SetAlpha(float v)
{
    // Keeps the low eight bits and does not clamp: 256 gives 0 and 300 gives 44.
    SetAlphaByte(static_cast<std::uint8_t>(TruncateToInt(v) & 0xFF));
}

// Exact in whole bytes: the held byte plus v, clamped, rounded up.
void cObj2D::AddAlpha(float v)
{
    if (spriteSlot < 0)
        return;
    double sum = static_cast<double>(alphaByte) + static_cast<double>(v);
    // Written as a negated test so that a NaN also ends up as 0.
    if (!(sum > 0.0))
        sum = 0.0;
    // From 100, adding 2.5 gives 103 and subtracting 2.5 gives 98.
    SetAlphaByte(static_cast<std::uint8_t>(std::min(255.0, std::ceil(sum))));
}

void cObj2D::SetAlphaRef(float v)
{
    if (spriteSlot < 0)
        return;
    alphaRef = TruncateToInt(v);
    ApplyAlphaRef();
}

void cObj2D::AddAlphaRef(float v)
{
    if (spriteSlot < 0)
        return;
    // The step is truncated before it is added, so 10 + 2.9 gives 12. The sum is formed as a
    // double, which cannot overflow as an integer sum could.
    alphaRef = TruncateToInt(static_cast<double>(alphaRef) + TruncateToInt(v));
    ApplyAlphaRef();
}
