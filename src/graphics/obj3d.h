#pragma once

#include "core/tween.h"
#include "graphics/ordering_table.h"
#include "graphics/texture_handle.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <cstdint>

struct ShaderEffect;

// A textured rectangle in the 3D scene, centred in its local XY plane. It faces camera 1
// by default (billboard), follows three tweens (position, alpha in x, scale) and can be
// launched on a path timed by the millisecond clock. Drawn through "effect/basic.fx" in
// list 2 of the ordering table.
class cObj3D : public cOt, public cBase {
public:
    enum TweenIndex { kTweenPosition = 0, kTweenAlpha = 1, kTweenScale = 2, kTweenCount = 3 };

    cObj3D();
    ~cObj3D() override;
    cObj3D(const cObj3D&) = delete;
    cObj3D& operator=(const cObj3D&) = delete;

    // Registers the quad and takes the device, its vertex declaration and the effect.
    // False, changing nothing, when already registered or without a device.
    bool Create(gpu::Device* device);
    // Keeps the handle and sizes the quad to its texture. A null handle is kept as no
    // texture and leaves the size alone.
    void SetTexture(TextureHandle* handle);
    // Rebuilds the quad of that size; the texture rectangle goes back to (0, -1, 1, 0).
    // Nothing without a device.
    void SetSize(float width, float height);
    // Rebuilds the texture coordinates of the four corners. Nothing without a device.
    void SetUVRect(float left, float top, float right, float bottom);
    // The alpha byte (0-255) of the colour.
    void SetAlpha(int alpha);
    // Per frame, by the owner: tweens, launched flight, then the world matrix.
    void Update();
    void UpdateWorldMatrix();
    void UpdateBillboardMatrix();
    void Draw() override;
    void DrawQuad(gpu::Device* drawDevice);

    // Starts a launched flight from the current position: velocity in units per second,
    // acceleration in units per second squared, timed from now.
    void Launch(const dx::Vec4& velocity, const dx::Vec4& acceleration);

    TextureHandle* texture = nullptr;
    gpu::Device* device = nullptr;
    cOt* registration = nullptr;
    gpu::Color color = 0xFFFFFFFFu; // the alpha byte is the fade
    dx::Vec4 positionOffset { 0, 0, 0, 1 }; // added to the position for the translation
    dx::Vec4 localOffset { 0, 0, 0, 1 }; // pivot: applied before the rotation
    dx::Vec4 launchVelocity { 0, 0, 0, 1 };
    dx::Vec4 launchAcceleration { 0, 0, 0, 1 };
    uint32_t launchTime = 0; // millisecond clock at launch; 0 = not launched
    ShaderEffect* effect = nullptr;
    int32_t drawCount = 1;
    uint8_t pass = 0;
    uint8_t billboard = 1; // 1 = face camera 1
    gpu::VertexDeclaration* declaration = nullptr;
    gpu::Buffer* positionBuffer = nullptr; // 4 x float3
    gpu::Buffer* uvBuffer = nullptr; // 4 x float2
    dx::Vec4 colorFloat { 1, 1, 1, 1 }; // r, g, b, a of the colour / 255; "g_color"
    dx::Vec4 uvRect { 0, 0, 0, 1 }; // left, top, right, bottom
    dx::Vec4 size { 0, 0, 0, 1 }; // width, height
    cTween tweens[kTweenCount];

private:
    void UpdateColorFloat();
    void StepTweens();
    void ApplyTweens();
    void AdvanceLaunch();
    // scaling x translation (local offset) x rotation x facing x translation (position +
    // offset); the camera distance.
    void ComposeWorld(const dx::Matrix& facing);
    void ReleaseBuffers();
};
