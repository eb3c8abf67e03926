#pragma once

#include "graphics/ordering_table.h"
#include "graphics/texture_handle.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cScreenCover;
struct ShaderEffect;

// The start record of one particle: where it starts, its point size, velocity, the two
// values the effect reads (life and delay in the game's effect) and its colour.
struct ParticleVertex {
    float position[3];
    float size;
    float velocity[3];
    float value1;
    float value2;
    float color[4];
};
static_assert(sizeof(ParticleVertex) == 52);
static_assert(offsetof(ParticleVertex, size) == 12 && offsetof(ParticleVertex, velocity) == 16);
static_assert(offsetof(ParticleVertex, value1) == 28 && offsetof(ParticleVertex, value2) == 32);
static_assert(offsetof(ParticleVertex, color) == 36);

// A burst of point sprites. Create fills one vertex buffer with a start record per particle
// from the run-time generator; from then on "effect/psprite2.fx" moves them, told only the
// seconds since creation, whether to loop and the acceleration. The ranges must be set
// before Create.
class cParticle : public cOt, public cBase {
public:
    cParticle() = default;
    ~cParticle() override;
    cParticle(const cParticle&) = delete;
    cParticle& operator=(const cParticle&) = delete;

    // Registers the emitter, takes the creation time and fills the particles. False,
    // changing nothing, when already registered or without a device.
    bool Create(gpu::Device* createDevice);
    // world = scaling x rotation x facing camera 1 x translation (position + offset); the
    // camera distance. Called by the owner once a frame.
    void UpdateBillboardMatrix();
    void Draw() override;
    // With reducedResolution set, the points go through the graphics manager's reduced
    // resolution pass when the target allows it, else (and without it) straight onto it.
    void DrawPoints(gpu::Device* drawDevice);
    // Marks the pixels the points cover `seconds` after creation under `wvp` on the cover's
    // target, moved as the effect moves them. Needs reducedResolution set at Create.
    void Cover(const dx::Matrix& wvp, float seconds, cScreenCover* cover) const;

    int32_t count = 1024;
    uint8_t loop = 1; // "g_loop"
    float sizeRange = 30.0f, sizeBase = 15.0f; // size = base + r * range
    float value1Range = 2.0f, value1Base = 2.0f; // value 1 = base + r * range
    float value2Range = 4.0f, value2Base = 0.0f; // value 2 = base - r * range
    dx::Vec4 velocityRange { 30, 30, 30, 1 };
    dx::Vec4 velocityBase { -15, 30, -15, 1 }; // component = base + r * range
    dx::Vec4 colorRange { 0, 0, 0, 0 };
    dx::Vec4 colorBase { 1, 1, 1, 0 }; // component = base + r * range
    dx::Vec4 unusedVector { 0, 0, 0, 1 };
    dx::Vec4 emitterPoint { 0, 0, 0, 1 }; // where every particle starts, in the emitter's space
    TextureHandle* texture = nullptr; // "g_texture"
    gpu::Device* device = nullptr;
    cOt* registration = nullptr;
    gpu::Color color = 0xFFFFFFFFu; // kept for the owner
    dx::Vec4 positionOffset { 0, 0, 0, 1 };
    dx::Vec4 acceleration { 0, -9.8f, 0, 1 }; // "g_accel"
    ShaderEffect* effect = nullptr;
    uint32_t creationTime = 0; // millisecond clock at Create
    int32_t drawCount = 1;
    gpu::VertexDeclaration* declaration = nullptr;
    gpu::Buffer* vertexBuffer = nullptr;
    dx::Vec4 colorFloat { 1, 1, 1, 1 }; // kept for the owner
    // Soft sprites nothing in the 3D pass hides, drawn at a reduced resolution; set
    // before Create, which then keeps the start records.
    uint8_t reducedResolution = 0;
    std::vector<ParticleVertex> records;

private:
    void Fill(ParticleVertex* vertices) const;
    float Seconds() const;
    bool DrawAtReducedResolution(gpu::Device* drawDevice, const dx::Matrix& wvp, float seconds);
    void DrawPointsSized(gpu::Device* drawDevice, const dx::Matrix& wvp, float seconds, float pointScale);
};
