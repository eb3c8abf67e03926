/*
 * Works on texture pixels with the CPU. A copy goes from the render target to a system-memory
 * surface, then to a tightly packed array, then into a managed texture that is put in a free slot
 * and registered under its handle. The luminance step instead locks two existing textures and
 * writes the brightness of one into the alpha of the other. Both treat a pixel as 32 bits with
 * alpha in the top byte.
 */
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Largest side of a texture copy.
constexpr uint32_t kMaxCopySide = 4096;

// The smallest power of two above `side`, at most kMaxCopySide.
uint32_t CopySide(int side)
{
    uint32_t copy = 1;
    // Strictly above: 800 gives 1024, 512 also gives 1024, and 0 or less gives 1. The 64-bit cast
    // keeps a negative side negative in the comparison. From 4096 up the result stays 4096.
    while (static_cast<int64_t>(copy) <= side && copy < kMaxCopySide)
        copy *= 2;
    return copy;
}

uint32_t* Row(const gpu::LockedRect& locked, uint32_t y)
{
    return reinterpret_cast<uint32_t*>(
        static_cast<unsigned char*>(locked.bits) + static_cast<size_t>(y) * locked.pitch);
}

// The pixels of a render target, row 0 first, through a system-memory surface.
bool ReadRenderTarget(
    gpu::Device* device, gpu::Surface* target, const gpu::SurfaceDesc& desc, std::vector<uint32_t>* pixels)
{
    // A default-pool render target cannot simply be locked, so the device first copies it into
    // this surface of the same size.
    gpu::Surface* readback = nullptr;
    if (gpu::Failed(device->CreateOffscreenPlainSurface(
            desc.width, desc.height, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, &readback)))
        return false;
    gpu::LockedRect locked;
    const bool ok = !gpu::Failed(device->GetRenderTargetData(target, readback))
        && !gpu::Failed(readback->LockRect(&locked, gpu::kLockReadOnly));
    if (ok) {
        pixels->resize(static_cast<size_t>(desc.width) * desc.height);
        // Row by row, which drops the pitch padding: an 800 x 600 target becomes 480000
        // consecutive pixels.
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(
                pixels->data() + static_cast<size_t>(y) * desc.width, Row(locked, y), desc.width * 4u);
        readback->UnlockRect();
    }
    readback->Release();
    return ok;
}

// A managed texture of width x height, transparent black, with the source pixels
// (sourceWidth x sourceHeight) at its top-left.
gpu::Texture* CreateCopy(gpu::Device* device, uint32_t width, uint32_t height,
    const std::vector<uint32_t>& pixels, uint32_t sourceWidth, uint32_t sourceHeight)
{
    gpu::Texture* copy = nullptr;
    if (gpu::Failed(
            device->CreateTexture(width, height, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &copy)))
        return nullptr;
    gpu::LockedRect locked;
    if (gpu::Failed(copy->LockRect(0, &locked, 0))) {
        copy->Release();
        return nullptr;
    }
    const uint32_t rows = std::min(height, sourceHeight);
    const uint32_t columns = std::min(width, sourceWidth);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = Row(locked, y);
        // Fresh texture memory has no defined contents, so the row is cleared first. For 800 x 600
        // in 1024 x 1024, columns 800 to 1023 and rows 600 to 1023 stay zero.
        std::fill(row, row + width, 0u);
        if (y < rows)
            std::copy_n(pixels.data() + static_cast<size_t>(y) * sourceWidth, columns, row);
    }
    copy->UnlockRect(0);
    return copy;
}

} // namespace

TextureHandle* cTextureManager::CopyTexture(TextureHandle* source)
{
    cGraphicsManager& gm = g_graphicsManager;
    if (!gm.device || !source || source->slot < 0 || source->slot >= kTextureSlotCount)
        return nullptr;
    const TextureSlot& from = gm.textureSlots[source->slot];
    gpu::SurfaceDesc desc;
    if (!from.texture || !from.surface || gpu::Failed(from.texture->GetLevelDesc(0, &desc)))
        return nullptr;
    const int index = FindFreeHandle();
    if (!HandleAndSlotFree(index))
        return nullptr;
    std::vector<uint32_t> pixels;
    if (!ReadRenderTarget(gm.device, from.surface, desc, &pixels))
        return nullptr;
    gpu::Texture* copy = CreateCopy(
        gm.device, CopySide(source->width), CopySide(source->height), pixels, desc.width, desc.height);
    if (!copy) {
        std::fprintf(stderr, "%s: the copy of %s could not be made\n", kCopyTextureName, source->name);
        return nullptr;
    }
    // The slot is filled only once the copy exists, and before Register, which takes the handle's
    // size from desc. Repeated copies share one name, so Find gives the one with the lowest index.
    TextureSlot& t = gm.textureSlots[index];
    t.texture = copy;
    t.colorKey = 0;
    copy->GetLevelDesc(0, &t.desc);
    return Register(index, kCopyTextureName);
}

void MakeAlphaFromLuminance(TextureHandle* target, TextureHandle* source)
{
    gpu::Texture* to = GetHandleTexture(target);
    gpu::Texture* from = GetHandleTexture(source);
    if (!to || !from)
        return;
    gpu::LockedRect dst;
    gpu::LockedRect src;
    if (gpu::Failed(to->LockRect(0, &dst, 0)))
        return;
    if (gpu::Failed(from->LockRect(0, &src, 0))) {
        to->UnlockRect(0);
        return;
    }
    // Only the area both textures have: a mask larger than the target is cut.
    const uint32_t rows
        = std::min({ static_cast<uint32_t>(std::max(source->height, 0)), from->height(), to->height() });
    // A negative handle size becomes 0 before the cast, which would otherwise make it huge.
    const uint32_t columns
        = std::min({ static_cast<uint32_t>(std::max(source->width, 0)), from->width(), to->width() });
    for (uint32_t y = 0; y < rows; ++y) {
        const uint32_t* in = Row(src, y);
        uint32_t* out = Row(dst, y);
        for (uint32_t x = 0; x < columns; ++x) {
            const uint32_t p = in[x];
            // 0x00FF8000 gives (255 + 128 + 0) / 3 = 127, so a target pixel 0x80123456 becomes
            // 0x7F123456.
            const uint32_t luminance = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            out[x] = (out[x] & 0x00FFFFFFu) | (luminance << 24);
        }
    }
    from->UnlockRect(0);
    to->UnlockRect(0);
}
