#include "graphics/particle.h"

#include "graphics/camera.h"
#include "graphics/effect_pass.h"
#include "graphics/matrix_helpers.h"
#include "graphics/object_matrices.h"
#include "graphics/shader_effect.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"

namespace {

constexpr const char* kParticleEffect = "effect/psprite2.fx";

// A fresh draw of the run-time generator, 0 to 1.
double Draw01()
{
    return plat::CrtRand() / 32767.0;
}

float Spread(float base, float range)
{
    return static_cast<float>(base + Draw01() * range);
}

} // namespace

cParticle::~cParticle()
{
    gpu::SafeRelease(vertexBuffer);
    gpu::SafeRelease(declaration);
    if (registration == this)
        GetOrderingTable().Remove(this);
}

bool cParticle::Create(gpu::Device* createDevice)
{
    if (registration || !createDevice)
        return false;
    drawListKind = 2;
    GetOrderingTable().Register(this, registration, flags);
    device = createDevice;
    const gpu::VertexElement elements[] = {
        { 0, 0, gpu::DeclType::Float3, gpu::DeclUsage::Position, 0 },
        { 0, 12, gpu::DeclType::Float1, gpu::DeclUsage::PSize, 0 },
        { 0, 16, gpu::DeclType::Float3, gpu::DeclUsage::TexCoord, 0 },
        { 0, 28, gpu::DeclType::Float1, gpu::DeclUsage::TexCoord, 1 },
        { 0, 32, gpu::DeclType::Float1, gpu::DeclUsage::TexCoord, 2 },
        { 0, 36, gpu::DeclType::Float4, gpu::DeclUsage::Color, 0 },
    };
    device->CreateVertexDeclaration(elements, 6, &declaration);
    if (count > 0) {
        const uint32_t bytes = static_cast<uint32_t>(count) * sizeof(ParticleVertex);
        device->CreateVertexBuffer(bytes, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &vertexBuffer);
    }
    creationTime = plat::TimeGetTime();
    void* data = nullptr;
    if (vertexBuffer && !gpu::Failed(vertexBuffer->Lock(0, 0, &data, 0))) {
        Fill(static_cast<ParticleVertex*>(data));
        vertexBuffer->Unlock();
    }
    effect = GetShaderEffects().Get(kParticleEffect);
    return true;
}

void cParticle::Fill(ParticleVertex* vertices) const
{
    // The draws are taken in this order for every particle: size, velocity x, y, z,
    // value 1, value 2, colour r, g, b, a.
    for (int32_t i = 0; i < count; ++i) {
        ParticleVertex& v = vertices[i];
        v.position[0] = emitterPoint.x;
        v.position[1] = emitterPoint.y;
        v.position[2] = emitterPoint.z;
        v.size = Spread(sizeBase, sizeRange);
        v.velocity[0] = Spread(velocityBase.x, velocityRange.x);
        v.velocity[1] = Spread(velocityBase.y, velocityRange.y);
        v.velocity[2] = Spread(velocityBase.z, velocityRange.z);
        v.value1 = Spread(value1Base, value1Range);
        v.value2 = Spread(value2Base, -value2Range);
        v.color[0] = Spread(colorBase.x, colorRange.x);
        v.color[1] = Spread(colorBase.y, colorRange.y);
        v.color[2] = Spread(colorBase.z, colorRange.z);
        v.color[3] = Spread(colorBase.w, colorRange.w);
    }
}

void cParticle::UpdateBillboardMatrix()
{
    const dx::Vec4& eye = GetCameras()[1].position;
    const dx::Vec3 at { position.x + positionOffset.x, position.y + positionOffset.y,
        position.z + positionOffset.z };
    world = dx::MatrixScaling(scale.x, scale.y, scale.z) * MakeRotationMatrix(rotation)
        * MakeBillboardMatrix({ eye.x, eye.y, eye.z }, at) * dx::MatrixTranslation(at.x, at.y, at.z);
    cameraDistance = Distance3(eye, position);
}

void cParticle::Draw()
{
    if (flags & kDrawnFlag)
        DrawPoints(device);
}

void cParticle::DrawPoints(gpu::Device* drawDevice)
{
    if (!drawDevice || !vertexBuffer || !effect || !effect->effect)
        return;
    drawDevice->SetVertexDeclaration(declaration);
    drawDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(ParticleVertex));
    const Camera& camera = GetCameras()[1];
    const dx::Matrix wvp = world * camera.view * camera.projection;
    const float seconds
        = static_cast<float>(static_cast<uint32_t>(plat::TimeGetTime() - creationTime) / 1000.0);
    const float accel[3] = { acceleration.x, acceleration.y, acceleration.z };
    const auto setParameters = [&](dx::Effect& fx) {
        fx.SetFloat("g_time", seconds);
        fx.SetBool("g_loop", loop != 0);
        fx.SetFloatArray(fx.GetParameterByName(nullptr, "g_accel"), accel, 3);
    };
    DrawThroughEffect(drawDevice, *effect, wvp, texture, 0, setParameters, [this, drawDevice] {
        for (int32_t i = 0; i < drawCount; ++i)
            drawDevice->DrawPrimitive(gpu::PrimitiveType::PointList, 0, static_cast<uint32_t>(count));
    });
}
