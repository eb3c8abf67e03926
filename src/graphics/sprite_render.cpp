/*
 * Builds, sorts, draws and frees the sprites held in the graphics manager's slots. A frame clears
 * the target, draws the sprites below kSpriteOverlayPriority, then the ordering table, then the
 * remaining sprites, and ends by copying a redirected target into a texture slot and presenting. A
 * slot's type picks the quad or the text path, for drawing and freeing alike. Quad vertices in
 * memory are the master copy; a textured draw fills the vertex buffers from them when they are
 * missing.
 */
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/ordering_table.h"
#include "graphics/shader_effect.h"

#include <algorithm>
#include <cstring>

using gpu::RenderState;
using gpu::TextureStageState;

int cGraphicsManager::CreateSprite(int slot, int priority, int texture, int shown, int blendMode,
    int vertexCount, const SpriteInputVertex* vertices)
{
    // A strip needs three vertices; the size is read from vertices 0 to 2.
    if (!ValidSpriteSlot(slot) || spriteSlots[slot].used || vertexCount < 3 || !vertices)
        return -1;
    // alpha and the stencil fields are not set here, so they keep what the slot held; Reset leaves
    // them at 255 and 0.
    SpriteSlot& s = spriteSlots[slot];
    s.used = 1;
    s.type = kSpriteEffectQuad;
    s.priority = priority;
    s.texture = texture;
    s.shown = shown;
    s.blendMode = blendMode;
    s.positionMatrix = dx::Matrix::Identity();
    s.scaleMatrix = dx::Matrix::Identity();
    s.angle = 0.0f;
    s.alphaRef = 0;
    BuildSpriteStateBlock(slot);
    auto* quad = new SpriteQuadGeometry;
    quad->vertexCount = vertexCount;
    quad->vertices = new SpriteVertex[vertexCount];
    for (int i = 0; i < vertexCount; ++i)
        quad->vertices[i] = { vertices[i].x, vertices[i].y, vertices[i].z, vertices[i].color, 0.0f, 0.0f };
    s.geometry = quad;
    // Vertices 0 and 2 give the width, 0 and 1 the height: x values of 110 and 10 make a width of
    // 100.
    s.width = std::abs(vertices[0].x - vertices[2].x);
    s.height = std::abs(vertices[0].y - vertices[1].y);
    return slot;
}

// Records the states of the slot's blend mode, so blendMode must be set before the call. The old
// block is released first, which lets a slot be rebuilt after its mode changes; kBlendNone ends
// with no block.
void cGraphicsManager::BuildSpriteStateBlock(int slot)
{
    if (!ValidSpriteSlot(slot) || !device)
        return;
    SpriteSlot& s = spriteSlots[slot];
    gpu::SafeRelease(s.stateBlock);
    if (s.blendMode == kBlendNone)
        return;
    // Until EndStateBlock the set calls are recorded, not applied to the device.
    device->BeginStateBlock();
    switch (s.blendMode) {
    case kBlendOpaque:
        device->SetTextureStageState(0, TextureStageState::ColorOp, gpu::kTopSelectArg1);
        device->SetRenderState(RenderState::ZEnable, 0);
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        break;
    case kBlendAlpha:
        device->SetTextureStageState(0, TextureStageState::AlphaOp, gpu::kTopModulate);
        device->SetTextureStageState(0, TextureStageState::ColorOp, gpu::kTopModulate);
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device->SetRenderState(RenderState::SrcBlend, gpu::kBlendSrcAlpha);
        device->SetRenderState(RenderState::DestBlend, gpu::kBlendInvSrcAlpha);
        break;
    case kBlendAdditive:
        device->SetTextureStageState(0, TextureStageState::AlphaOp, gpu::kTopAdd);
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        // Source plus target: 100 over 100 gives 200, and black adds nothing.
        device->SetRenderState(RenderState::SrcBlend, gpu::kBlendOne);
        device->SetRenderState(RenderState::DestBlend, gpu::kBlendOne);
        break;
    case kBlendSubtractive:
        device->SetTextureStageState(0, TextureStageState::AlphaOp, gpu::kTopSubtract);
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        // Leaves target * (1 - source): a source of 0.25 over 0.8 gives 0.6, and black changes
        // nothing.
        device->SetRenderState(RenderState::SrcBlend, gpu::kBlendZero);
        device->SetRenderState(RenderState::DestBlend, gpu::kBlendInvSrcColor);
        break;
    case kBlendAlphaTest:
        device->SetTextureStageState(0, TextureStageState::AlphaOp, gpu::kTopSelectArg1);
        // The test itself is switched on in ApplySpriteStates, which reads alphaRef at each draw.
        device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        break;
    default:
        break; // an empty block
    }
    device->EndStateBlock(&s.stateBlock);
}

void cGraphicsManager::ApplySpriteStates(int slot)
{
    const SpriteSlot& s = spriteSlots[slot];
    // Such a sprite draws with whatever states the device has, and its stencil fields are not
    // used.
    if (s.blendMode == kBlendNone)
        return;
    if (s.blendMode == kBlendAlphaTest) {
        device->SetRenderState(RenderState::AlphaRef, static_cast<uint32_t>(s.alphaRef));
        device->SetRenderState(RenderState::AlphaTestEnable, 1);
        // Strictly greater: an alphaRef of 0 drops only fully transparent pixels, 128 keeps 129
        // and up.
        device->SetRenderState(RenderState::AlphaFunc, gpu::kCmpGreater);
    } else {
        // An alpha-tested sprite leaves the test on, so the other modes turn it off.
        device->SetRenderState(RenderState::AlphaTestEnable, 0);
    }
    if (s.stencilFlag) {
        device->SetRenderState(RenderState::StencilEnable, 1);
        // Draws only where the stencil differs from stencilRef. RenderFrame clears the stencil to
        // 0, so a reference of 1 passes on untouched pixels, while 0 passes only where something
        // else has been written.
        device->SetRenderState(RenderState::StencilFunc, gpu::kCmpNotEqual);
        device->SetRenderState(RenderState::StencilPass, gpu::kStencilKeep);
        device->SetRenderState(RenderState::StencilZFail, gpu::kStencilKeep);
        device->SetRenderState(RenderState::StencilRef, static_cast<uint32_t>(s.stencilRef));
        device->SetRenderState(RenderState::StencilMask, 255);
    }
}

dx::Matrix cGraphicsManager::SpriteWorld(const SpriteSlot& s) const
{
    // The product applies left to right: the pivot (hw, hh) goes to the origin, the sprite is
    // turned, scaled and moved, and the last step shifts it back. With size 100 by 50, scale 2 and
    // the rest identity, corner (0, 0) ends at (-50, -25) and (100, 50) at (150, 75), so the
    // centre stays at (50, 25). The pivot comes from the size alone, so it is the quad's centre
    // only when the top left vertex is at (0, 0).
    float hw = s.width * 0.5f, hh = s.height * 0.5f;
    return dx::MatrixTranslation(-hw, -hh, 0) * dx::MatrixRotationYawPitchRoll(0, 0, s.angle) * s.scaleMatrix
        * s.positionMatrix * matrix2D * dx::MatrixTranslation(hw, hh, 0);
}

void cGraphicsManager::ReleaseSpriteBuffers(SpriteSlot& s)
{
    gpu::SafeRelease(s.positionBuffer);
    gpu::SafeRelease(s.uvBuffer);
}

// Makes only a buffer that is missing, so an unchanged sprite reuses both. A position is three
// floats, 12 bytes, and a texture coordinate two, 8 bytes: four vertices take 48 and 32. The slot
// must hold a quad, which DrawSpriteQuad checks.
bool cGraphicsManager::FillSpriteBuffers(SpriteSlot& s)
{
    const SpriteQuadGeometry* quad = s.quad();
    uint32_t n = static_cast<uint32_t>(quad->vertexCount);
    if (!s.positionBuffer) {
        void* p = nullptr;
        if (gpu::Failed(device->CreateVertexBuffer(
                n * 12, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &s.positionBuffer))
            || gpu::Failed(s.positionBuffer->Lock(0, 0, &p, 0)))
            return false;
        auto* f = static_cast<float*>(p);
        for (uint32_t i = 0; i < n; ++i) {
            f[i * 3] = quad->vertices[i].x;
            f[i * 3 + 1] = quad->vertices[i].y;
            f[i * 3 + 2] = quad->vertices[i].z;
        }
        s.positionBuffer->Unlock();
    }
    if (!s.uvBuffer) {
        void* p = nullptr;
        if (gpu::Failed(
                device->CreateVertexBuffer(n * 8, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &s.uvBuffer))
            || gpu::Failed(s.uvBuffer->Lock(0, 0, &p, 0)))
            return false;
        auto* f = static_cast<float*>(p);
        for (uint32_t i = 0; i < n; ++i) {
            f[i * 2] = quad->vertices[i].u;
            f[i * 2 + 1] = quad->vertices[i].v;
        }
        s.uvBuffer->Unlock();
    }
    return true;
}

void cGraphicsManager::DrawSpriteWithEffect(SpriteSlot& s, const dx::Matrix& world)
{
    // Looked up once and kept. Get reads no handles, so LoadShaderEffects must have filled them in
    // this record before.
    if (!spriteEffect)
        spriteEffect = GetShaderEffects().Get("effect/basic.fx");
    if (!FillSpriteBuffers(s))
        return;
    device->SetVertexDeclaration(vertexDeclaration);
    device->SetStreamSource(0, s.positionBuffer, 0, 12);
    device->SetStreamSource(1, s.uvBuffer, 0, 8);
    const Camera& camera = GetCameras()[0];
    dx::Matrix wvp = world * camera.view * camera.projection;
    // The whole sprite takes the colour of vertex 0, with alpha in the top byte: 0x80FF0000
    // becomes (1, 0, 0, 0.502).
    uint32_t c = s.quad()->vertices[0].color;
    dx::Vec4 color { ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
        ((c >> 24) & 0xFF) / 255.0f };
    dx::Effect* effect = spriteEffect->effect;
    gpu::Texture* texture
        = s.texture >= 0 && s.texture < kTextureSlotCount ? textureSlots[s.texture].texture : nullptr;
    // An empty slot would sample transparent black: nothing visible in the blending modes,
    // an opaque black rectangle in mode 1. It draws nothing in any mode.
    if (!effect || !texture)
        return;
    effect->SetTechnique(spriteEffect->technique);
    effect->SetMatrix(spriteEffect->wvp, &wvp);
    effect->SetVector("g_color", &color);
    if (spriteEffect->texture)
        effect->SetTexture(spriteEffect->texture, texture);
    effect->CommitChanges();
    effect->SetTechnique(spriteEffect->technique);
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    device->DrawPrimitive(
        gpu::PrimitiveType::TriangleStrip, 0, static_cast<uint32_t>(s.quad()->vertexCount - 2));
    effect->EndPass();
    effect->End();
    effect->OnLostDevice();
}

// Applies the recorded block first, then the states read from the slot at each draw. A result of 1
// means there was a quad and a device, even if the effect path drew nothing.
int cGraphicsManager::DrawSpriteQuad(int slot)
{
    SpriteSlot& s = spriteSlots[slot];
    if (!s.quad() || !device)
        return 0;
    if (s.stateBlock)
        s.stateBlock->Apply();
    ApplySpriteStates(slot);
    dx::Matrix world = SpriteWorld(s);
    // Without a texture the vertices go straight from memory, and the view and projection are
    // those the device has set.
    if (s.texture == -1) {
        device->SetTexture(0, nullptr);
        device->SetFVF(kSpriteVertexFvf);
        device->SetTransform(gpu::TransformType::World, &world);
        device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip,
            static_cast<uint32_t>(s.quad()->vertexCount - 2), s.quad()->vertices, sizeof(SpriteVertex));
    } else {
        DrawSpriteWithEffect(s, world);
    }
    // Turned off again so that the stencil test does not reach the next sprite.
    if (s.stencilFlag)
        device->SetRenderState(RenderState::StencilEnable, 0);
    return 1;
}

int cGraphicsManager::DrawSpriteText(int slot)
{
    const SpriteSlot& s = spriteSlots[slot];
    const SpriteTextGeometry* text = s.text();
    // For text, the texture field is an index into fontSlots, not textureSlots.
    if (s.texture < 0 || s.texture >= kFontSlotCount || !fontSlots[s.texture].font || !text)
        return 0;
    gpu::Rect rect { text->left, text->top, text->right, text->bottom };
    fontSlots[s.texture].font->DrawText(text->text, -1, &rect, dx::kTextExpandTabs, text->color);
    return 1;
}

int cGraphicsManager::ReleaseSpriteQuad(int slot)
{
    if (!ValidSpriteSlot(slot))
        return 0;
    SpriteSlot& s = spriteSlots[slot];
    gpu::SafeRelease(s.stateBlock);
    if (SpriteQuadGeometry* quad = s.quad()) {
        delete[] quad->vertices;
        delete quad;
    }
    ReleaseSpriteBuffers(s);
    // Reset overwrites the pointers without freeing anything, so it has to come last.
    s.Reset();
    return 1;
}

int cGraphicsManager::ReleaseSpriteText(int slot)
{
    if (!ValidSpriteSlot(slot))
        return 0;
    SpriteSlot& s = spriteSlots[slot];
    // The text itself belongs to its owner.
    delete s.text();
    ReleaseSpriteBuffers(s);
    s.Reset();
    return 1;
}

int cGraphicsManager::DrawSprite(int slot)
{
    switch (spriteSlots[slot].type) {
    case kSpriteQuad:
    case kSpriteEffectQuad:
        return DrawSpriteQuad(slot);
    case kSpriteText:
        return DrawSpriteText(slot);
    }
    return 0;
}

int cGraphicsManager::ReleaseSprite(int slot)
{
    if (!ValidSpriteSlot(slot))
        return 0;
    switch (spriteSlots[slot].type) {
    case kSpriteQuad:
    case kSpriteEffectQuad:
        return ReleaseSpriteQuad(slot);
    case kSpriteText:
        return ReleaseSpriteText(slot);
    }
    return 0;
}

int cGraphicsManager::ReleaseAllSprites()
{
    for (int i = 0; i < kSpriteSlotCount; ++i)
        if (spriteSlots[i].used)
            ReleaseSprite(i);
    return 1;
}

void cGraphicsManager::SortSprites()
{
    spriteDrawCount = 0;
    for (int i = 0; i < kSpriteSlotCount; ++i)
        if (spriteSlots[i].type != kSpriteNone && spriteSlots[i].used)
            spriteDrawOrder[spriteDrawCount++] = i;
    // Stable: equal priorities keep slot order (the same order as an exchange sort).
    std::stable_sort(spriteDrawOrder, spriteDrawOrder + spriteDrawCount,
        [this](int a, int b) { return spriteSlots[a].priority < spriteSlots[b].priority; });
}

// Draws the sorted entries from `from` up to but not including `to`; hidden and fully transparent
// sprites are in the order too and are skipped here.
void cGraphicsManager::DrawSpritePass(int from, int to)
{
    for (int i = from; i < to; ++i) {
        int slot = spriteDrawOrder[i];
        const SpriteSlot& s = spriteSlots[slot];
        if (s.type != kSpriteNone && s.used && s.shown == 1 && s.alpha != 0)
            DrawSprite(slot);
    }
}

int cGraphicsManager::CaptureFrame()
{
    if (!savedRenderTarget)
        return 0;
    device->SetRenderTarget(0, savedRenderTarget);
    device->SetDepthStencilSurface(savedDepthStencil);
    device->SetViewport(&savedViewport);
    for (const TextureSlot& t : textureSlots) {
        if (t.surface) {
            // Only the first slot with a surface receives the frame, scaled to fit. The saved
            // target is the source, so it is released after the copy.
            device->StretchRect(savedRenderTarget, nullptr, t.surface, nullptr, gpu::kFilterLinear);
            break;
        }
    }
    ReleaseSavedTargets();
    return 1;
}

int cGraphicsManager::RenderFrame()
{
    if (!device)
        return 0;
    SortSprites();
    gpu::Result cleared
        = device->Clear(gpu::kClearTarget | gpu::kClearZBuffer | gpu::kClearStencil, 0xFF000000u, 1.0f, 0);
    if (gpu::Failed(cleared)) {
        // The frame's surface references go now, or they would keep the device from
        // ever being reset.
        ReleaseSavedTargets();
        if (cleared == gpu::kInvalidCall)
            CheckDevice(cleared);
        return 0;
    }
    // If BeginScene fails nothing is drawn, but a saved target is still restored and the frame
    // presented.
    bool inScene = !gpu::Failed(device->BeginScene());
    if (inScene) {
        device->SetRenderState(RenderState::ZEnable, 0);
        int split = 0;
        // The order is sorted, so the first sprite at kSpriteOverlayPriority or above starts the
        // second pass; with none, split equals spriteDrawCount and that pass is skipped.
        while (
            split < spriteDrawCount && spriteSlots[spriteDrawOrder[split]].priority < kSpriteOverlayPriority)
            ++split;
        DrawSpritePass(0, split);
        GetOrderingTable().Draw(device);
        if (split < spriteDrawCount) {
            const Camera& camera = GetCameras()[0];
            if (camera.active) {
                device->SetTransform(gpu::TransformType::View, &camera.view);
                device->SetTransform(gpu::TransformType::Projection, &camera.projection);
            }
            DrawSpritePass(split, spriteDrawCount);
        }
        device->EndScene();
    }
    CaptureFrame();
    return CheckDevice(device->Present());
}
