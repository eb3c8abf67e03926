/*
 * Moves, orients and draws one quad. Create comes first, since sizing and texture coordinates need
 * its device; SetTexture or SetSize then builds the vertex buffers, without which nothing is
 * drawn. Each Update applies the tweens and the launched flight and composes the world matrix that
 * the next Draw uses. The colour is held as packed bytes and as floats for the effect, so a direct
 * write to the bytes shows only after a call that refreshes the floats, such as SetAlpha.
 */
#include "graphics/obj3d.h"

#include "graphics/camera.h"
#include "graphics/effect_pass.h"
#include "graphics/matrix_helpers.h"
#include "graphics/object_matrices.h"
#include "graphics/shader_effect.h"
#include "platform/os/clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kQuadEffect = "effect/basic.fx";

dx::Vec4 ToVec4(const TweenVec4& v)
{
    return { v.x, v.y, v.z, v.w };
}

// A managed, write-only vertex buffer holding the given bytes; null on failure.
gpu::Buffer* MakeVertexBuffer(gpu::Device* device, const void* bytes, uint32_t size)
{
    gpu::Buffer* buffer = nullptr;
    // Managed buffers survive a device reset, so the quad need not be rebuilt after one.
    if (gpu::Failed(device->CreateVertexBuffer(size, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &buffer)))
        return nullptr;
    void* data = nullptr;
    if (gpu::Failed(buffer->Lock(0, size, &data, 0))) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(data, bytes, size);
    buffer->Unlock();
    return buffer;
}

} // namespace

cObj3D::cObj3D() = default;

cObj3D::~cObj3D()
{
    ReleaseBuffers();
    gpu::SafeRelease(declaration);
    // Leaves the ordering table so that it holds no pointer to a destroyed quad.
    if (registration == this)
        GetOrderingTable().Remove(this);
}

bool cObj3D::Create(gpu::Device* createDevice)
{
    if (registration || !createDevice)
        return false;
    material = {};
    material.diffuse = { 255, 255, 255, 255 };
    material.ambient = { 255, 255, 255, 255 };
    drawListKind = 2;
    GetOrderingTable().Register(this, registration, flags);
    device = createDevice;
    // Positions and texture coordinates are in separate streams, so SetUVRect can replace one
    // buffer and leave the other.
    const gpu::VertexElement elements[] = {
        { 0, 0, gpu::DeclType::Float3, gpu::DeclUsage::Position, 0 },
        { 1, 0, gpu::DeclType::Float2, gpu::DeclUsage::TexCoord, 0 },
    };
    device->CreateVertexDeclaration(elements, 2, &declaration);
    effect = GetShaderEffects().Get(kQuadEffect);
    return true;
}

void cObj3D::SetTexture(TextureHandle* handle)
{
    texture = handle;
    if (handle)
        SetSize(static_cast<float>(handle->width), static_cast<float>(handle->height));
    UpdateColorFloat();
}

void cObj3D::SetSize(float width, float height)
{
    if (!device)
        return;
    size.x = width;
    size.y = height;
    ReleaseBuffers();
    const float w = width / 2, h = height / 2;
    // Top left, top right, bottom left, bottom right: the order of a two-triangle strip, which the
    // texture coordinates in SetUVRect must match. A size of 64 by 32 spans -32 to 32 and -16 to
    // 16.
    const float corners[4][3] = { { -w, h, 0 }, { w, h, 0 }, { -w, -h, 0 }, { w, -h, 0 } };
    positionBuffer = MakeVertexBuffer(device, corners, sizeof(corners));
    uvRect = { 0, -1, 1, 0 };
    // This resets the texture rectangle, so a custom one has to be set after SetSize or
    // SetTexture.
    SetUVRect(uvRect.x, uvRect.y, uvRect.z, uvRect.w);
    UpdateColorFloat();
}

void cObj3D::SetUVRect(float left, float top, float right, float bottom)
{
    if (!device)
        return;
    gpu::SafeRelease(uvBuffer);
    const float uv[4][2] = { { left, top }, { right, top }, { left, bottom }, { right, bottom } };
    uvBuffer = MakeVertexBuffer(device, uv, sizeof(uv));
    uvRect = { left, top, right, bottom };
}

void cObj3D::SetAlpha(int alpha)
{
    // Replaces the top byte and keeps the RGB: alpha 128 turns 0xFFFFFFFF into 0x80FFFFFF. Values
    // outside 0 to 255 are clamped first, so they cannot spill into other bits.
    color = (color & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
    UpdateColorFloat();
}

void cObj3D::UpdateColorFloat()
{
    colorFloat = { ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
        ((color >> 24) & 0xFF) / 255.0f };
}

void cObj3D::Launch(const dx::Vec4& velocity, const dx::Vec4& acceleration)
{
    launchVelocity = velocity;
    launchAcceleration = acceleration;
    launchTime = plat::TimeGetTime();
}

void cObj3D::Update()
{
    // The order matters: a position tween replaces the position, the flight is added to that, and
    // the matrix is composed from the result.
    StepTweens();
    ApplyTweens();
    AdvanceLaunch();
    if (billboard)
        UpdateBillboardMatrix();
    else
        UpdateWorldMatrix();
}

void cObj3D::StepTweens()
{
    for (cTween& t : tweens)
        t.FrameUpdate();
}

void cObj3D::ApplyTweens()
{
    // A tween whose doneCounter is still 0 is passed over, so values set directly on the quad stay
    // in force.
    if (tweens[kTweenPosition].doneCounter > 0)
        position = ToVec4(tweens[kTweenPosition].current);
    if (tweens[kTweenAlpha].doneCounter > 0) {
        const float a = std::clamp(tweens[kTweenAlpha].current.x, 0.0f, 1.0f);
        // Rounds up, so 0.5 (127.5) becomes 128 and even the faintest positive alpha gives at
        // least 1.
        SetAlpha(std::min(static_cast<int>(std::ceil(a * 255.0f)), 255));
    }
    if (tweens[kTweenScale].doneCounter > 0)
        scale = ToVec4(tweens[kTweenScale].current);
}

void cObj3D::AdvanceLaunch()
{
    // The elapsed time below is an unsigned difference, which stays right when the millisecond
    // clock wraps: a launch at 0xFFFFFFF0 read at 0x10 is 32 ms old.
    if (!launchTime)
        return;
    // Seconds since the launch; the position moves by the whole displacement of that time
    // every update, so the path is the sum of these steps.
    const float t = static_cast<float>(static_cast<uint32_t>(plat::TimeGetTime() - launchTime) / 1000.0);
    position.x += launchVelocity.x * t + launchAcceleration.x * 0.5f * t * t;
    position.y += launchVelocity.y * t + launchAcceleration.y * 0.5f * t * t;
    position.z += launchVelocity.z * t + launchAcceleration.z * 0.5f * t * t;
}

void cObj3D::UpdateWorldMatrix()
{
    ComposeWorld(dx::Matrix::Identity());
}

void cObj3D::UpdateBillboardMatrix()
{
    const dx::Vec4& eye = GetCameras()[1].position;
    // The facing is worked out from the offset position, the same point ComposeWorld moves the
    // quad to.
    const dx::Vec3 at { position.x + positionOffset.x, position.y + positionOffset.y,
        position.z + positionOffset.z };
    ComposeWorld(MakeBillboardMatrix({ eye.x, eye.y, eye.z }, at));
}

void cObj3D::ComposeWorld(const dx::Matrix& facing)
{
    rotation.y = 0.0f; // a quad never yaws
    // The leftmost matrix applies first. The local offset therefore is not scaled, but does turn
    // with the quad: at scale 2 with an x offset of 5, a corner at x = 1 goes to 7 before the
    // rotation.
    world = dx::MatrixScaling(scale.x, scale.y, scale.z)
        * dx::MatrixTranslation(localOffset.x, localOffset.y, localOffset.z) * MakeRotationMatrix(rotation)
        * facing
        * dx::MatrixTranslation(
            position.x + positionOffset.x, position.y + positionOffset.y, position.z + positionOffset.z);
    // Measured from the position itself, without positionOffset.
    cameraDistance = Distance3(GetCameras()[1].position, position);
}

void cObj3D::Draw()
{
    if (flags & kDrawnFlag)
        DrawQuad(device);
}

void cObj3D::DrawQuad(gpu::Device* drawDevice)
{
    if (!drawDevice || !positionBuffer || !effect || !effect->effect)
        return;
    drawDevice->SetVertexDeclaration(declaration);
    // The strides are 12 bytes for three floats and 8 for two, matching the arrays built in
    // SetSize and SetUVRect.
    drawDevice->SetStreamSource(0, positionBuffer, 0, 12);
    drawDevice->SetStreamSource(1, uvBuffer, 0, 8);
    const Camera& camera = GetCameras()[1];
    const dx::Matrix wvp = world * camera.view * camera.projection;
    const auto setParameters = [this](dx::Effect& fx) { fx.SetVector("g_color", &colorFloat); };
    DrawThroughEffect(drawDevice, *effect, wvp, texture, pass, setParameters, [this, drawDevice] {
        // The same strip is drawn drawCount times over; a count of 0 draws nothing.
        for (int32_t i = 0; i < drawCount; ++i)
            drawDevice->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
    });
}

void cObj3D::ReleaseBuffers()
{
    gpu::SafeRelease(positionBuffer);
    gpu::SafeRelease(uvBuffer);
}
