/*
 * Emits point sprites whose motion is worked out in the effect from fixed start records. Create
 * registers the emitter, notes the time and fills the buffer once; after that a draw sends just
 * the elapsed seconds and a few parameters. UpdateBillboardMatrix must run before the draw, as it
 * supplies the world matrix and the sort distance. When reduced resolution is asked for, Cover
 * repeats the effect's motion on the CPU to find the screen area touched, and a refusal falls back
 * to drawing straight onto the target.
 */
#include "graphics/particle.h"

#include "graphics/camera.h"
#include "graphics/effect_pass.h"
#include "graphics/graphics_manager.h"
#include "graphics/matrix_helpers.h"
#include "graphics/object_matrices.h"
#include "graphics/reduced_resolution_pass.h"
#include "graphics/shader_effect.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kParticleEffect = "effect/psprite2.fx";

// A fresh draw of the run-time generator, 0 to 1.
double Draw01()
{
    return plat::CrtRand() / 32767.0;
}

float Spread(float base, float range)
{
    // With base 15 and range 30 the result runs from 15 to 45, and a negative range spreads
    // downwards from the base.
    return static_cast<float>(base + Draw01() * range);
}

// How far into a life counts as at its start or end, where the effect's rounding may put a
// point at either end of its path.
constexpr float kLifeEdge = 1e-3f;
// A clip-space w at or under which the rasteriser clips a point away.
constexpr float kNearestW = 1e-6f;

} // namespace

cParticle::~cParticle()
{
    gpu::SafeRelease(vertexBuffer);
    gpu::SafeRelease(declaration);
    // Leaves the registry before the object is gone, or the next BuildLists would read a dead
    // pointer. An emitter that was never created has no registration to undo.
    if (registration == this)
        GetOrderingTable().Remove(this);
}

bool cParticle::Create(gpu::Device* createDevice)
{
    if (registration || !createDevice)
        return false;
    // Kind 2 puts the points in the list sorted by distance.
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
    // A count of zero or less makes no buffer, and DrawPoints then returns early. The default 1024
    // particles take 1024 x 52 = 53248 bytes.
    if (count > 0) {
        const uint32_t bytes = static_cast<uint32_t>(count) * sizeof(ParticleVertex);
        device->CreateVertexBuffer(bytes, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &vertexBuffer);
    }
    creationTime = plat::TimeGetTime();
    void* data = nullptr;
    if (vertexBuffer && !gpu::Failed(vertexBuffer->Lock(0, 0, &data, 0))) {
        Fill(static_cast<ParticleVertex*>(data));
        if (reducedResolution) {
            const auto* filled = static_cast<const ParticleVertex*>(data);
            records.assign(filled, filled + count);
        }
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
        // The range is negated: base 0 and range 4 give -4 to 0. Added to the elapsed time, a
        // value of -3 holds its particle back for three seconds.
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
    // Row vectors apply the factors from left to right: scale and rotate about the emitter's own
    // origin, turn towards the eye, and move into place last. Moving earlier would swing the
    // emitter around the world origin.
    world = dx::MatrixScaling(scale.x, scale.y, scale.z) * MakeRotationMatrix(rotation)
        * MakeBillboardMatrix({ eye.x, eye.y, eye.z }, at) * dx::MatrixTranslation(at.x, at.y, at.z);
    cameraDistance = Distance3(eye, position);
}

void cParticle::Draw()
{
    if (flags & kDrawnFlag)
        DrawPoints(device);
}

// The particles' path as "effect/psprite2.fx" takes it: t = g_time + delay, wrapped into
// the life with g_loop, else alive from 0 to the life; position + velocity t + g_accel t t / 2.
void cParticle::Cover(const dx::Matrix& wvp, float seconds, cScreenCover* cover) const
{
    const float half[2]
        = { 0.5f * static_cast<float>(cover->width()), 0.5f * static_cast<float>(cover->height()) };
    const auto mark = [&](const ParticleVertex& v, float t) {
        const dx::Vec4 p { v.position[0] + v.velocity[0] * t + 0.5f * acceleration.x * t * t,
            v.position[1] + v.velocity[1] * t + 0.5f * acceleration.y * t * t,
            v.position[2] + v.velocity[2] * t + 0.5f * acceleration.z * t * t, 1.0f };
        const dx::Vec4 clip = dx::Vec4Transform(p, wvp);
        // Negated so that a NaN w is dropped as well. It also keeps the divisions below away from
        // zero.
        if (!(clip.w > kNearestW))
            return;
        // From clip space to pixels, with y flipped because rows count downwards. On a target 640
        // wide, x / w = 0.5 gives (0.5 + 1) x 320 = 480.
        const float x = (clip.x / clip.w + 1.0f) * half[0], y = (1.0f - clip.y / clip.w) * half[1];
        // Half the point each way, a small pixel for the magnifying filter and one for the
        // centre shift.
        const float r = 0.5f * v.size + static_cast<float>(cReducedResolutionPass::kScale) + 1.0f;
        cover->Mark(x - r, y - r, x + r, y + r);
    };
    for (const ParticleVertex& v : records) {
        // The lower limit keeps the division by life below from hitting zero.
        const float life = std::max(v.value1, 0.001f);
        float t = seconds + v.value2;
        if (loop) {
            // A looping particle whose delay has not run out waits at its start point, so it still
            // covers pixels there.
            t = std::max(t, 0.0f);
            // Takes off the whole lives already passed: with life 2 and t = 5, floor(2.5) = 2,
            // which leaves t = 1.
            t -= life * std::floor(t / life);
        } else if (t < -kLifeEdge || t > life + kLifeEdge) {
            continue;
        }
        t = std::clamp(t, 0.0f, life);
        mark(v, t);
        // Next to a wrap the effect may round to the other end of the path. With life 2 and t =
        // 1.9995 the point could be drawn at its end or back at its start, so both places are
        // marked.
        if (t < kLifeEdge || t > life - kLifeEdge) {
            mark(v, 0.0f);
            mark(v, life);
        }
    }
}

float cParticle::Seconds() const
{
    // The unsigned difference stays right when the millisecond clock wraps: created at 0xFFFFFF00
    // and read at 0x100, it gives 512 ms, or 0.512 seconds.
    return static_cast<float>(static_cast<uint32_t>(plat::TimeGetTime() - creationTime) / 1000.0);
}

void cParticle::DrawPoints(gpu::Device* drawDevice)
{
    if (!drawDevice || !vertexBuffer || !effect || !effect->effect)
        return;
    const Camera& camera = GetCameras()[1];
    const dx::Matrix wvp = world * camera.view * camera.projection;
    const float seconds = Seconds();
    if (!reducedResolution || !DrawAtReducedResolution(drawDevice, wvp, seconds))
        DrawPointsSized(drawDevice, wvp, seconds, 1.0f);
}

// False, having drawn nothing, when the points must go straight onto the target.
bool cParticle::DrawAtReducedResolution(gpu::Device* drawDevice, const dx::Matrix& wvp, float seconds)
{
    uint32_t width = 0, height = 0;
    // The records match the count only if they were kept at Create and the count has not changed
    // since. Otherwise the cover would not describe the points that are drawn.
    if (records.size() != static_cast<size_t>(count)
        || !cReducedResolutionPass::TargetSize(drawDevice, &width, &height))
        return false;
    cScreenCover cover(width, height);
    Cover(wvp, seconds, &cover);
    const std::vector<gpu::Rect> rects = cover.Rects();
    // Returning true here stops the caller from drawing the points at full size for nothing.
    if (rects.empty())
        return true; // nothing on the screen
    cReducedResolutionPass& pass = g_graphicsManager.reducedResolutionPass;
    // Nothing has been drawn yet, so the caller can still take the direct path.
    if (!pass.Begin(drawDevice))
        return false;
    // The point size shrinks by the same factor as the target, so a point keeps its size on the
    // screen.
    DrawPointsSized(drawDevice, wvp, seconds, 1.0f / cReducedResolutionPass::kScale);
    pass.End(rects);
    return true;
}

void cParticle::DrawPointsSized(
    gpu::Device* drawDevice, const dx::Matrix& wvp, float seconds, float pointScale)
{
    drawDevice->SetVertexDeclaration(declaration);
    drawDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(ParticleVertex));
    const float accel[3] = { acceleration.x, acceleration.y, acceleration.z };
    const auto setParameters = [&](dx::Effect& fx) {
        fx.SetFloat("g_time", seconds);
        fx.SetBool("g_loop", loop != 0);
        fx.SetFloat("g_pointScale", pointScale);
        fx.SetFloatArray(fx.GetParameterByName(nullptr, "g_accel"), accel, 3);
    };
    DrawThroughEffect(drawDevice, *effect, wvp, texture, 0, setParameters, [this, drawDevice] {
        // Each round draws the same points again in the same place; a drawCount of 0 draws none.
        for (int32_t i = 0; i < drawCount; ++i)
            drawDevice->DrawPrimitive(gpu::PrimitiveType::PointList, 0, static_cast<uint32_t>(count));
    });
}
