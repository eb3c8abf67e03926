/*
 * Builds and draws a fading trail from the two ends of a blade. Init must succeed before Draw does
 * anything. Update turns each new pair of ends into the newer edge of a quad in the ring, and Draw
 * packs the quads that still show into one vertex buffer, lowers their alpha and draws them one by
 * one. The two share quads, count and the alpha values.
 */
#include "graphics/locus.h"

#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/object_matrices.h"
#include "graphics/shader_effect.h"
#include "graphics/texture_manager.h"
#include "graphics/untextured_stand_in.h"

namespace {

struct LocusVertex {
    float x, y, z, u, v;
};
// The declaration in Init puts the texture coordinates at byte 12, and Draw uses this size as the
// stride, so padding would shift every vertex after the first.
static_assert(sizeof(LocusVertex) == 20);

constexpr uint32_t kQuadBytes = 4 * sizeof(LocusVertex);
constexpr float kHermiteStep = 0.8f;

dx::Vec3 Xyz(const dx::Vec4& v)
{
    return { v.x, v.y, v.z };
}

LocusPoint::Corner CornerOf(const dx::Vec4& v)
{
    return { v.x, v.y, v.z, v.w, 0.0f };
}

// The point at s = 0.8 between the middle edge's end and the newest one.
dx::Vec4 HermiteEnd(const dx::Vec4& h0, const dx::Vec4& h1, const dx::Vec4& h2)
{
    dx::Vec3 p0 = Xyz(h0), p1 = Xyz(h1), p2 = Xyz(h2);
    // The tangents point back towards the oldest end. With ends at x = 0, 1 and 2 they are -1 and
    // -3, and the result is 0.104 - 0.032 + 1.792 + 0.384 = 2.248, a little past the newest end.
    dx::Vec3 p = dx::Vec3Hermite(p1, p0 - p1, p2, (p0 - p2) + (p0 - p1), kHermiteStep);
    return { p.x, p.y, p.z, 1.0f };
}

} // namespace

cLocus::cLocus()
{
    Reset();
}

cLocus::~cLocus()
{
    if (registration == this) {
        gpu::SafeRelease(declaration);
        GetOrderingTable().Remove(this);
    }
    // Released even when the trail is not registered, since Reset clears the registration but
    // leaves the buffer.
    gpu::SafeRelease(vertices_);
}

void cLocus::Reset()
{
    device = nullptr;
    registration = nullptr;
    texture = nullptr;
    declaration = nullptr;
    cursor = -1;
    count = 0;
    previous = 0;
    cornerCursor = 0;
    startAlpha = 0.8f;
    fadeStep = 0.05f;
    history.clear();
}

gpu::Result cLocus::Init(gpu::Device* initDevice)
{
    if (registration || !initDevice)
        return gpu::kFail;
    texture = GetTextureManager().Load("sys/sword.png");
    const gpu::VertexElement elements[] = {
        { 0, 0, gpu::DeclType::Float3, gpu::DeclUsage::Position, 0 },
        { 0, 12, gpu::DeclType::Float2, gpu::DeclUsage::TexCoord, 0 },
    };
    initDevice->CreateVertexDeclaration(elements, 2, &declaration);
    gpu::SafeRelease(vertices_);
    initDevice->CreateVertexBuffer(
        kQuadBytes * kLocusQuads, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &vertices_);
    colour = kLocusColour;
    drawListKind = 2;
    GetOrderingTable().Register(this, registration, flags);
    device = initDevice;
    return gpu::kOk;
}

cLocus::Edge cLocus::SmoothedEdge() const
{
    const Edge& h0 = history[0];
    const Edge& h1 = history[1];
    const Edge& h2 = history[2];
    return { HermiteEnd(h0.a, h1.a, h2.a), HermiteEnd(h0.b, h1.b, h2.b) };
}

void cLocus::Update(const dx::Vec4& a, const dx::Vec4& b)
{
    // After slot 99 the ring starts again at 0 and overwrites its oldest quad.
    if (cursor > kLocusQuads - 1)
        cursor = 0;
    int k = cursor < 0 ? 0 : cursor;
    LocusPoint& quad = quads[k];
    // A full quad (cornerCursor 4) means a new one starts here: it takes the newer edge of the
    // quad before it as its older edge, so the band has no gaps. Only the very first quad gets
    // both edges from calls of its own.
    if (cornerCursor > 3) {
        quad.corners[0] = quads[previous].corners[2];
        quad.corners[1] = quads[previous].corners[3];
        cornerCursor = 2;
    }
    history.push_back({ a, b });
    if (history.size() == 4)
        history.erase(history.begin());
    Edge edge { a, b };
    if (history.size() == 3) {
        edge = SmoothedEdge();
        // The smoothed edge replaces the raw one, so the next two calls smooth from points that
        // are already smoothed.
        history[2] = edge;
    }
    quad.corners[cornerCursor++] = CornerOf(edge.a);
    quad.corners[cornerCursor++] = CornerOf(edge.b);
    quad.alpha = startAlpha;
    previous = cursor;
    cursor += 1;
    // The first call moves the cursor from -1 to 0 and leaves count at 0, so a quad with a single
    // edge is not drawn. Once the ring has wrapped, count stays at 100.
    count = std::max(count, cursor);
    cameraDistance = Distance3(GetCameras()[1].position, position);
}

void cLocus::DrawIfVisible()
{
    if (flags & kDrawnFlag)
        Draw(device);
}

std::vector<int> cLocus::FillVisibleQuads()
{
    std::vector<int> slots;
    void* out = nullptr;
    if (!vertices_ || gpu::Failed(vertices_->Lock(0, 0, &out, gpu::kLockDiscard)) || !out)
        return slots;
    auto* v = static_cast<LocusVertex*>(out);
    static constexpr float kUv[4][2] = { { 0, -1 }, { 1, -1 }, { 0, 0 }, { 1, 0 } };
    for (int i = 0; i < count; ++i) {
        // The exact comparison works because Draw clamps a faded alpha to exactly 0.
        if (quads[i].alpha == 0.0f)
            continue;
        for (int c = 0; c < 4; ++c) {
            const LocusPoint::Corner& p = quads[i].corners[c];
            // Visible quads are packed without holes: if only slots 3 and 7 show, they fill
            // vertices 0-3 and 4-7 and the result is {3, 7}. Draw relies on this when it starts
            // quad n at vertex n * 4.
            v[slots.size() * 4 + c] = { p.x, p.y, p.z, kUv[c][0], kUv[c][1] };
        }
        slots.push_back(i);
    }
    vertices_->Unlock();
    return slots;
}

gpu::Result cLocus::Draw(gpu::Device* drawDevice)
{
    if (registration != this)
        return gpu::kFail;
    world = dx::Matrix::Identity();
    drawDevice->SetRenderState(gpu::RenderState::CullMode, gpu::kCullNone);
    ShaderEffect* e = GetShaderEffects().Get("effect/basic.fx");
    const Camera& camera = GetCameras()[1];
    dx::Matrix wvp = world * (camera.view * camera.projection);
    dx::Effect* effect = e->effect;
    g_graphicsManager.device->SetRenderState(gpu::RenderState::Lighting, 0);
    if (effect) {
        drawDevice->SetVertexDeclaration(declaration);
        effect->SetTechnique(e->technique);
        effect->SetMatrix(e->wvp, &wvp);
        // The default 0xFF1F96FF gives about 0.12, 0.59 and 1.0. Its alpha byte is not used; each
        // quad's own alpha goes into w below.
        dx::Vec4 c { ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
            (colour & 0xFF) / 255.0f, 1.0f };
        // A missing "sys/sword.png" leaves the band untextured, in its colour alone.
        if (e->texture)
            effect->SetTexture(e->texture, TextureOrStandIn(drawDevice, texture));
        std::vector<int> slots = FillVisibleQuads();
        effect->Begin(nullptr, 0);
        effect->BeginPass(1);
        drawDevice->SetStreamSource(0, vertices_, 0, sizeof(LocusVertex));
        for (size_t n = 0; n < slots.size(); ++n) {
            float& alpha = quads[slots[n]].alpha;
            // Lowered before drawing, so a quad that starts at 0.8 first shows at 0.75 and is gone
            // after about 16 draws.
            alpha -= fadeStep;
            if (alpha < 0.0f)
                alpha = 0.0f;
            c.w = alpha;
            effect->SetVector(e->parameters[0], &c);
            effect->CommitChanges();
            drawDevice->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, static_cast<uint32_t>(n * 4), 2);
        }
        effect->EndPass();
        effect->End();
        effect->OnLostDevice();
    }
    g_graphicsManager.device->SetRenderState(gpu::RenderState::Lighting, 1);
    drawDevice->SetRenderState(gpu::RenderState::CullMode, gpu::kCullCcw);
    return gpu::kOk;
}
