/*
 * Brings up the device and keeps it usable through loss and size changes. CreateDevice fills
 * presentParams, and each later Reset uses that same structure. CheckDevice takes the result of a
 * device call and, when the device asks for it, releases the device objects, resets, and rebuilds
 * them from what the slots still record. ChangeResolution runs through CheckDevice as well. The
 * int results are 1 for success and 0 for failure.
 */
#include "graphics/graphics_manager.h"

#include "core/system_context.h"
#include "platform/os/message_box.h"
#include "platform/os/window.h"

#include <algorithm>
#include <cstdio>

cGraphicsManager g_graphicsManager;

namespace {

const char* const kErrorCaption = "エラー";

// Returns 0, CreateDevice's failure value, so that a failing step can report and leave in one
// statement.
int StartupFailure(const char* text)
{
    plat::ShowErrorBox(text, kErrorCaption);
    return 0;
}

} // namespace

cGraphicsManager::cGraphicsManager()
{
    for (SpriteSlot& s : spriteSlots)
        s.Reset();
    // 0 is a valid sprite slot, so an unused place in the order has to hold -1.
    std::fill(std::begin(spriteDrawOrder), std::end(spriteDrawOrder), -1);
}

cGraphicsManager::~cGraphicsManager()
{
    Release();
}

int cGraphicsManager::CreateDevice(int w, int h, int isWindowed)
{
    window = GetSystemContext().window;
    driver = gpu::Driver::Create();
    if (!driver)
        return StartupFailure(
            "「DirectXの初期化に失敗しました。\nDirectX9.0c以上をインストールしてください。」");
    presentParams = {};
    if (gpu::Failed(driver->GetAdapterDisplayMode(&displayMode)))
        return StartupFailure("「画面モードの取得に失敗しました。」");
    presentParams.backBufferWidth = static_cast<uint32_t>(w);
    presentParams.backBufferHeight = static_cast<uint32_t>(h);
    // The back buffer takes the desktop's current format, which is why the display mode is read
    // first.
    presentParams.backBufferFormat = displayMode.format;
    presentParams.backBufferCount = 1;
    presentParams.windowed = isWindowed != 0;
    presentParams.autoDepthStencil = true;
    presentParams.depthStencilFormat = gpu::Format::D24S8;
    SDL_Window* sdlWindow = window ? plat::GetSdlWindow(window) : nullptr;
    // Hardware vertex processing is tried first; the software device is created only when that
    // call fails. No message appears unless both fail.
    if (gpu::Failed(driver->CreateDevice(sdlWindow,
            gpu::kCreateHardwareVertexProcessing | gpu::kCreateMultithreaded, &presentParams, &device))
        && gpu::Failed(driver->CreateDevice(sdlWindow,
            gpu::kCreateSoftwareVertexProcessing | gpu::kCreateMultithreaded, &presentParams, &device)))
        return StartupFailure("「DirectXデバイスの作成に失敗しました。」");
    gpu::Caps caps;
    driver->GetDeviceCaps(&caps);
    if (caps.pixelShaderVersion < gpu::PixelShaderVersion(2, 0))
        return StartupFailure("「シェーダーモデル2．0 以上のグラフィックボードが必要です。」");
    if (!SetViewport(w, h))
        return 0;
    return CreateVertexDeclaration();
}

int cGraphicsManager::CreateVertexDeclaration()
{
    // Positions and texture coordinates come from two streams: a draw with this declaration binds
    // three floats per vertex to stream 0 and two floats to stream 1.
    const gpu::VertexElement elements[] = {
        { 0, 0, gpu::DeclType::Float3, gpu::DeclUsage::Position, 0 },
        { 1, 0, gpu::DeclType::Float2, gpu::DeclUsage::TexCoord, 0 },
    };
    return gpu::Failed(device->CreateVertexDeclaration(elements, 2, &vertexDeclaration)) ? 0 : 1;
}

int cGraphicsManager::SetViewport(int w, int h)
{
    if (!device || w <= 0 || h <= 0)
        return 0;
    viewport = { 0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0.0f, 1.0f };
    return gpu::Failed(device->SetViewport(&viewport)) ? 0 : 1;
}

void cGraphicsManager::ReleaseSavedTargets()
{
    gpu::SafeRelease(savedRenderTarget);
    gpu::SafeRelease(savedDepthStencil);
}

void cGraphicsManager::SaveRenderTargets()
{
    if (!device)
        return;
    ReleaseSavedTargets();
    device->GetViewport(&savedViewport);
    device->GetRenderTarget(0, &savedRenderTarget);
    device->GetDepthStencilSurface(&savedDepthStencil);
}

// A Direct3D 9 Reset fails while default-pool resources or state blocks are alive, so this must
// run before it. The names, faces and heights in the slots stay, because RebuildAfterReset works
// from them.
void cGraphicsManager::ReleaseDefaultPoolObjects()
{
    for (TextureSlot& t : textureSlots) {
        gpu::SafeRelease(t.texture);
        gpu::SafeRelease(t.surface);
    }
    for (FontSlot& f : fontSlots)
        gpu::SafeRelease(f.font);
    for (SpriteSlot& s : spriteSlots) {
        gpu::SafeRelease(s.stateBlock);
        ReleaseSpriteBuffers(s);
    }
    ReleaseSavedTargets();
    reducedResolutionPass.Release();
    gpu::SafeRelease(vertexDeclaration);
}

void cGraphicsManager::RebuildAfterReset()
{
    CreateVertexDeclaration();
    for (int i = 0; i < kTextureSlotCount; ++i) {
        TextureSlot& t = textureSlots[i];
        if (!t.name)
            continue;
        // A capture slot has no image to load again: it gets a new render target, and its stored
        // description is read from the new texture.
        if (t.captureFlag == 1) {
            if (CreateRenderTarget(i) && t.texture)
                t.texture->GetLevelDesc(0, &t.desc);
        } else {
            RebuildTexture(i);
        }
    }
    // Only slots that had a font get one again.
    for (FontSlot& f : fontSlots)
        if (f.face && f.height > 0)
            dx::CreateFont(device, f.height, f.face, &f.font);
    for (int i = 0; i < kSpriteSlotCount; ++i)
        if (spriteSlots[i].blendMode != kBlendNone)
            BuildSpriteStateBlock(i);
}

// Returns 1 when the caller may carry on, which includes a device that is still lost: nothing can
// be done until it reports kDeviceNotReset, so a later call tries again. 0 means no device, or an
// error other than loss.
int cGraphicsManager::CheckDevice(gpu::Result result)
{
    if (!gpu::Failed(result))
        return 1;
    if (!device)
        return 0;
    gpu::Result level = device->TestCooperativeLevel();
    if (!gpu::Failed(level) || level == gpu::kDeviceLost)
        return 1;
    if (level != gpu::kDeviceNotReset)
        return 0;
    ReleaseDefaultPoolObjects();
    gpu::Result reset = device->Reset(&presentParams);
    // Lost again during the reset: the objects are already released and stay so until a later call
    // resets successfully and rebuilds them.
    if (gpu::Failed(reset))
        return reset == gpu::kDeviceLost ? 1 : 0;
    RebuildAfterReset();
    return 1;
}

int cGraphicsManager::ChangeResolution(int w, int h, int isWindowed)
{
    if (!device || w <= 0 || h <= 0)
        return 0;
    // Written before the Reset because CheckDevice reads the same structure: if this first Reset
    // fails and the device reports kDeviceNotReset, CheckDevice releases the objects and resets
    // again, already at the new size.
    presentParams.backBufferWidth = static_cast<uint32_t>(w);
    presentParams.backBufferHeight = static_cast<uint32_t>(h);
    presentParams.windowed = isWindowed != 0;
    gpu::Result r = device->Reset(&presentParams);
    if (!CheckDevice(r))
        return 0;
    gpu::Viewport v { 0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0.0f, 1.0f };
    return gpu::Failed(device->SetViewport(&v)) ? 0 : 1;
}

int cGraphicsManager::Release()
{
    ReleaseSavedTargets();
    reducedResolutionPass.Release();
    gpu::SafeRelease(device);
    gpu::SafeRelease(driver);
    gpu::SafeRelease(vertexDeclaration);
    return 1;
}
