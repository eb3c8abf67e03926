/*
 * Draws single characters into square textures and can draw them again later. Rasterizing gives a
 * CPU image, which is uploaded into a new texture; CreateGlyph then stores the texture, height and
 * face in the slot and registers the handle under the character. RebuildGlyphSlot draws from those
 * stored values, so they must stay valid while the slot is taken.
 */
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"
#include "platform/text/glyph_rasterizer.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

plat::GlyphRasterizer& Rasterizer()
{
    static plat::GlyphRasterizer rasterizer;
    return rasterizer;
}

std::string_view FaceName(const char* face)
{
    // At most 32 bytes are read, so a longer face name is cut and fits the stored copy; null gives
    // an empty name.
    return face ? std::string_view(face, strnlen(face, kGlyphFaceSize)) : std::string_view();
}

// A dynamic texture of the device's default pool, else a managed one.
gpu::Texture* CreateGlyphSurface(gpu::Device* device, int side)
{
    gpu::Texture* texture = nullptr;
    const auto size = static_cast<uint32_t>(side);
    // Default-pool textures do not survive a device reset, which is why glyph slots have to be
    // redrawn.
    if (gpu::Failed(device->CreateTexture(
            size, size, 1, gpu::kUsageDynamic, gpu::Format::A8R8G8B8, gpu::Pool::Default, &texture))
        && gpu::Failed(
            device->CreateTexture(size, size, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &texture)))
        return nullptr;
    return texture;
}

bool UploadGlyph(gpu::Texture* texture, const plat::GlyphImage& image)
{
    gpu::LockedRect locked;
    if (gpu::Failed(texture->LockRect(0, &locked, gpu::kLockDiscard))
        && gpu::Failed(texture->LockRect(0, &locked, 0)))
        return false;
    auto* rows = static_cast<unsigned char*>(locked.bits);
    std::memset(rows, 0, static_cast<size_t>(locked.pitch) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        std::memcpy(rows + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
            image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
            static_cast<size_t>(image.width) * sizeof(uint32_t));
    texture->UnlockRect(0);
    return true;
}

} // namespace

bool CreateGlyphTexture(
    gpu::Device* device, gpu::Texture** out, const char* character, int height, const char* face)
{
    if (!device || !out || !character)
        return false;
    plat::GlyphImage image;
    // The texture is sized by the height alone, so a wider image would overrun its rows.
    if (!Rasterizer().Render(character, height, FaceName(face), &image) || image.width != image.height)
        return false;
    gpu::Texture* texture = CreateGlyphSurface(device, image.height);
    if (!texture)
        return false;
    if (!UploadGlyph(texture, image)) {
        texture->Release();
        return false;
    }
    *out = texture;
    return true;
}

TextureHandle* cTextureManager::CreateGlyph(
    gpu::Device* device, const char* character, int height, const char* face, int index)
{
    if (!character || !HandleAndSlotFree(index) || std::strlen(character) >= sizeof(TextureHandle::name))
        return nullptr;
    TextureSlot& t = g_graphicsManager.textureSlots[index];
    gpu::Texture* texture = nullptr;
    if (!CreateGlyphTexture(device, &texture, character, height, face))
        return nullptr;
    // desc is the first slot field written, so on failure it alone is put back and the slot stays
    // free.
    if (gpu::Failed(texture->GetLevelDesc(0, &t.desc))) {
        texture->Release();
        t.desc = {};
        return nullptr;
    }
    // The slot keeps only a pointer to the face, so the name is copied here; the buffer's 33rd
    // byte stays zero and ends a 32-byte name.
    char* storedFace = glyphFaces_[index];
    const std::string_view faceName = FaceName(face);
    std::memset(storedFace, 0, sizeof(glyphFaces_[index]));
    std::memcpy(storedFace, faceName.data(), faceName.size());
    t.texture = texture;
    t.glyphFlag = 1;
    t.glyphHeight = height;
    t.glyphFace = storedFace;
    // The name is the character alone: glyphs of one character in several heights or faces share
    // it, and Find gives the one with the lowest index.
    return Register(index, character);
}

bool cTextureManager::RebuildGlyphSlot(int slot)
{
    cGraphicsManager& gm = g_graphicsManager;
    if (slot < 0 || slot >= kTextureSlotCount)
        return false;
    TextureSlot& t = gm.textureSlots[slot];
    // RebuildTexture has released the old texture by now; this call overwrites the pointer without
    // releasing it.
    if (!CreateGlyphTexture(gm.device, &t.texture, t.name, t.glyphHeight, t.glyphFace)) {
        std::fprintf(
            stderr, "glyph of height %d in slot %d: could not be drawn again\n", t.glyphHeight, slot);
        return false;
    }
    return !gpu::Failed(t.texture->GetLevelDesc(0, &t.desc));
}
