#pragma once

#include "graphics/reduced_resolution_pass.h"
#include "graphics/sprite_slot.h"
#include "platform/d3dx/effect.h"
#include "platform/d3dx/font.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"
#include "platform/gpu/driver.h"

#include <cstdint>

namespace plat {
struct Window;
}
struct ShaderEffect;

inline constexpr int kTextureSlotCount = 1024;
inline constexpr int kFontSlotCount = 64;
inline constexpr int kCaptureWidth = 800;
inline constexpr int kCaptureHeight = 600;

struct TextureSlot {
    gpu::Texture* texture = nullptr;
    gpu::SurfaceDesc desc;
    gpu::Surface* surface = nullptr; // the capture slot only
    int32_t useCount = 0;
    const char* name = nullptr; // null = free; points into the owning texture handle
    uint32_t colorKey = 0;
    int32_t archiveIndex = 0;
    int32_t captureFlag = 0;
    uint8_t glyphFlag = 0;
    int32_t glyphHeight = 0;
    const char* glyphFace = nullptr;
    // An image compiled into the program, which the slot is made from again after a reset;
    // null for archive members.
    const unsigned char* imageData = nullptr;
    uint32_t imageSize = 0;
    bool heldAsFile = false; // the texture keeps its file until first drawn
};

struct FontSlot {
    dx::Font* font = nullptr;
    const char* face = nullptr;
    int32_t height = 0;
};

// Renders a glyph slot again after a device reset; installed by the texture manager.
using GlyphRebuildFunction = bool (*)(int slot);

// The graphics device and the 2D layer's device objects: texture, font and sprite slots,
// the frame's passes, device loss and reset, the screen capture.
class cGraphicsManager {
public:
    cGraphicsManager();
    ~cGraphicsManager();
    cGraphicsManager(const cGraphicsManager&) = delete;
    cGraphicsManager& operator=(const cGraphicsManager&) = delete;

    // Device, viewport, reset.
    int CreateDevice(int width, int height, int windowed);
    int SetViewport(int width, int height);
    int CheckDevice(gpu::Result result);
    int ChangeResolution(int width, int height, int windowed);
    int Release();
    // Takes the device's viewport, render target and depth-stencil surface for this frame's
    // capture (the system update calls it every frame); references still held from a frame
    // that did not reach the capture are let go first.
    void SaveRenderTargets();

    // Texture and font slots.
    int LoadTexture(int slot, const char* name, uint32_t colorKey);
    // As LoadTexture, the texture keeping the file's bytes instead of its pixels until it is
    // first drawn (an image loaded long before it shows; also when it is made again).
    int LoadTextureHeldAsFile(int slot, const char* name);
    // As LoadTexture, from image bytes kept inside the program (they must outlive the slot).
    int LoadTextureFromMemory(int slot, const char* name, const unsigned char* data, uint32_t size);
    int RebuildTexture(int slot);
    void ReleaseTexture(int slot);
    int ReleaseAllTextures();
    int CreateCaptureTarget(int slot, const char* name);
    int CreateRenderTarget(int slot);
    void SetGlyphRebuilder(GlyphRebuildFunction rebuild) { glyphRebuilder_ = rebuild; }

    // Sprite slots and the frame.
    int CreateSprite(int slot, int priority, int texture, int shown, int blendMode, int vertexCount,
        const SpriteInputVertex* vertices);
    void BuildSpriteStateBlock(int slot);
    void ApplySpriteStates(int slot);
    int DrawSpriteQuad(int slot);
    int DrawSpriteText(int slot);
    int ReleaseSpriteQuad(int slot);
    int ReleaseSpriteText(int slot);
    int ReleaseAllSprites();
    void SortSprites();
    int RenderFrame();
    // The draw and release routines by sprite type.
    int DrawSprite(int slot);
    int ReleaseSprite(int slot);

    gpu::Driver* driver = nullptr;
    gpu::Device* device = nullptr;
    plat::Window* window = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t windowed = 1;
    gpu::PresentParams presentParams;
    gpu::DisplayMode displayMode;
    gpu::Viewport viewport;
    int32_t spriteDrawCount = 0;
    int32_t spriteDrawOrder[kSpriteSlotCount];
    TextureSlot textureSlots[kTextureSlotCount];
    FontSlot fontSlots[kFontSlotCount];
    SpriteSlot spriteSlots[kSpriteSlotCount];
    dx::Matrix matrix2D = dx::Matrix::Identity();
    gpu::Surface* savedRenderTarget = nullptr;
    gpu::Surface* savedDepthStencil = nullptr;
    gpu::Viewport savedViewport;
    ShaderEffect* spriteEffect = nullptr;
    gpu::VertexDeclaration* vertexDeclaration = nullptr;
    cReducedResolutionPass reducedResolutionPass; // for soft particles

private:
    bool ValidTextureSlot(int slot) const { return slot >= 0 && slot < kTextureSlotCount; }
    bool ValidSpriteSlot(int slot) const { return slot >= 0 && slot < kSpriteSlotCount; }
    int CreateVertexDeclaration();
    void ReleaseDefaultPoolObjects();
    void RebuildAfterReset();
    int CreateTextureFromArchive(int slot);
    int CreateTextureFromBytes(int slot, const void* data, size_t size);
    void ReleaseSavedTargets();
    void ReleaseSpriteBuffers(SpriteSlot& s);
    bool FillSpriteBuffers(SpriteSlot& s);
    void DrawSpritePass(int from, int to);
    int CaptureFrame();
    dx::Matrix SpriteWorld(const SpriteSlot& s) const;
    void DrawSpriteWithEffect(SpriteSlot& s, const dx::Matrix& world);

    GlyphRebuildFunction glyphRebuilder_ = nullptr;
};

// The one graphics manager, built before the entry function runs.
extern cGraphicsManager g_graphicsManager;
