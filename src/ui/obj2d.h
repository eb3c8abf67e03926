#pragma once

#include "ui/obj_anm.h"

#include <cstdint>

struct SpriteSlot;
struct TextureHandle;

// A 2D object on one sprite slot of the graphics manager. It keeps its own copy of every
// property, so that scripts and tweens can add to the current value, and writes each change
// through to the slot at once. Without a slot every operation other than the creations,
// Release and ResetHandle does nothing and changes no field; a slot that is no longer in
// use is never written. Owns its sprite slot and one use of its texture's slot; does not
// own the texture handle.
class cObj2D : public cObjAnm {
public:
    cObj2D();
    ~cObj2D();
    cObj2D(const cObj2D&) = delete;
    cObj2D& operator=(const cObj2D&) = delete;

    // A quad of the texture's size (a null texture gives an untextured -1 x -1 quad), shown,
    // opaque, priority 0; the sprite slot, or -1 when the object already has one or no slot
    // is free.
    int CreateFromTexture(TextureHandle* texture);
    // An untextured quad of that size.
    int CreateBlank(int width, int height);
    // An untextured quad over the whole virtual screen, alpha-blended, black, at that
    // priority and hidden: the cover that dims or fades the screen. The slot as CreateBlank.
    int CreateScreenCover(int priority);
    void Show();
    void Hide();
    // Stores x, y and z (z has no effect) and places the sprite at offset + (x, y).
    void SetPosition(const float xyz[3]);
    void SetPosition(float x, float y, float z = 0.0f);
    // The colour of the four vertices and the slot's alpha byte; the held alpha is kept.
    void SetColor(std::uint32_t argb);
    // The held alpha, and with it the colour's alpha byte.
    void SetAlphaByte(std::uint8_t alpha);
    void SetPriority(int priority);
    // One of the slot blend modes (SpriteBlend); the slot's state block is recorded again.
    void SetBlendMode(int mode);
    // Switches the texture, moving the use of the old texture slot to the new one; size and
    // texture coordinates stay. A null texture leaves the sprite untextured.
    void SetTexture(TextureHandle* texture);
    // Texture coordinates of a pixel rectangle of the current texture.
    void SetUVRect(int x0, int y0, int x1, int y1);
    // Texture coordinates from (0, 0) to the other texture's size, in the current texture.
    void SetUVExtent(const TextureHandle* other);
    // Frees the sprite slot and the texture use, then ResetHandle.
    void Release();
    // Every field back to its default; frees nothing.
    void ResetHandle();

    bool HasSprite() const { return spriteSlot >= 0; }
    float Alpha() const { return alphaByte / 255.0f; }

    void SetX(float v) override;
    void SetY(float v) override;
    void SetScaleX(float v) override;
    void SetScaleY(float v) override;
    void SetRotation(float degrees) override;
    void SetVisible(float v) override;
    void SetAlpha(float v) override;
    void AddX(float v) override;
    void AddY(float v) override;
    void AddScaleX(float v) override;
    void AddScaleY(float v) override;
    void AddRotation(float degrees) override;
    // Held alpha + v, clamped to 0-255 and rounded up to a whole byte.
    void AddAlpha(float v) override;
    void SetAlphaRef(float v) override;
    void AddAlphaRef(float v) override;

    // Added to the position at every placement; owners that lay out a group write it
    // directly, and it takes effect at the next placement.
    float offset[2] = { 0.0f, 0.0f };
    float position[3] = { 0.0f, 0.0f, 0.0f }; // pixels of the virtual screen from the top-left
    float size[2] = { 0.0f, 0.0f }; // of the quad, set at creation
    float scale[2] = { 1.0f, 1.0f };
    float rotation = 0.0f; // degrees
    std::uint32_t color = 0xFFFFFFFFu; // ARGB of the vertices
    std::int32_t priority = 0; // last set through this object
    std::int32_t spriteSlot = -1;
    std::int32_t textureSlot = -1; // of the current texture
    std::int32_t alphaRef = 255; // alpha-test reference (blend mode 5)
    TextureHandle* texture = nullptr; // not owned
    std::uint8_t alphaByte = 255; // the alpha, held as a whole byte (fraction = alphaByte / 255)
    bool shown = false; // whether this object last showed or hid the sprite

private:
    int CreateQuad(TextureHandle* texture, float width, float height);
    SpriteSlot* UsedSlot() const;
    void Place();
    void ApplyScale();
    void ApplyAngle();
    void ApplyColor();
    void ApplyAlphaRef();
};
