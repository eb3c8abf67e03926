/*
 * Fills, rebuilds and empties the graphics manager's texture slots. A slot with a name is taken:
 * loaders refuse it, otherwise they set the name and source details first, make the texture, and
 * empty the slot again if that fails. The details kept there (archive index, embedded bytes or
 * glyph data) let RebuildTexture make the texture anew. Names and embedded bytes are kept as
 * pointers, so they must last as long as the slot uses them.
 */
#include "core/archive.h"
#include "graphics/graphics_manager.h"
#include "platform/d3dx/texture_loader.h"

#include <cstdio>
#include <string>

int cGraphicsManager::CreateTextureFromBytes(int slot, const void* data, size_t size)
{
    TextureSlot& t = textureSlots[slot];
    std::string error;
    if (gpu::Failed(dx::CreateTextureFromFileInMemory(device, data, size, t.colorKey, &t.texture, &error))) {
        std::fprintf(stderr, "texture %s: %s\n", t.name, error.c_str());
        return 0;
    }
    // Held only after a good decode, so a bad image is reported at load and not at its first draw.
    if (t.heldAsFile)
        dx::HoldTextureAsFile(t.texture, data, size, t.colorKey);
    return gpu::Failed(t.texture->GetLevelDesc(0, &t.desc)) ? 0 : 1;
}

int cGraphicsManager::CreateTextureFromArchive(int slot)
{
    ArchiveFile file;
    // A missing member loads nothing, silently (callers may try a name in every free slot);
    // a member that is there but cannot be read as an image is reported.
    if (!GetArchive().Load(file, textureSlots[slot].name))
        return 0;
    return CreateTextureFromBytes(slot, file.data.get(), static_cast<size_t>(file.size));
}

int cGraphicsManager::LoadTexture(int slot, const char* name, uint32_t colorKey)
{
    if (!ValidTextureSlot(slot) || !name || !device)
        return -1;
    TextureSlot& t = textureSlots[slot];
    // A taken slot and a failed load both give -1; after a failed load the slot has no name.
    if (t.name)
        return -1;
    t.name = name;
    t.colorKey = colorKey;
    t.archiveIndex = GetArchive().archiveIndex;
    if (!CreateTextureFromArchive(slot)) {
        ReleaseTexture(slot);
        return -1;
    }
    return slot;
}

int cGraphicsManager::LoadTextureHeldAsFile(int slot, const char* name)
{
    if (!ValidTextureSlot(slot) || !name || !device || textureSlots[slot].name)
        return -1;
    // Set before the load because CreateTextureFromBytes reads it; a failed load clears it with
    // the slot. The name test above keeps an occupied slot's flag unchanged.
    textureSlots[slot].heldAsFile = true;
    return LoadTexture(slot, name, 0);
}

int cGraphicsManager::LoadTextureFromMemory(
    int slot, const char* name, const unsigned char* data, uint32_t size)
{
    if (!ValidTextureSlot(slot) || !name || !data || !device)
        return -1;
    TextureSlot& t = textureSlots[slot];
    if (t.name)
        return -1;
    t.name = name;
    t.colorKey = 0;
    t.imageData = data;
    t.imageSize = size;
    if (!CreateTextureFromBytes(slot, data, size)) {
        ReleaseTexture(slot);
        return -1;
    }
    return slot;
}

int cGraphicsManager::RebuildTexture(int slot)
{
    if (!ValidTextureSlot(slot) || !textureSlots[slot].name || !device)
        return 0;
    TextureSlot& t = textureSlots[slot];
    gpu::SafeRelease(t.texture);
    // Glyphs are sorted out first, since their name is a character and not an archive member.
    if (t.glyphFlag)
        return glyphRebuilder_ && glyphRebuilder_(slot) && t.texture ? 1 : 0;
    if (t.imageData)
        return CreateTextureFromBytes(slot, t.imageData, t.imageSize);
    cArchive& archive = GetArchive();
    // The member may lie in another archive than the current one, so the index noted at load is
    // selected for the read; index 0 is current afterwards.
    archive.archiveIndex = t.archiveIndex;
    int ok = CreateTextureFromArchive(slot);
    archive.archiveIndex = 0;
    return ok;
}

void cGraphicsManager::ReleaseTexture(int slot)
{
    if (!ValidTextureSlot(slot))
        return;
    TextureSlot& t = textureSlots[slot];
    // Both references go before the reset below drops the pointers. The use count is not looked at
    // here; ReleaseTextureHandle checks it before calling.
    gpu::SafeRelease(t.texture);
    gpu::SafeRelease(t.surface);
    t = TextureSlot {};
}

int cGraphicsManager::ReleaseAllTextures()
{
    for (int i = 0; i < kTextureSlotCount; ++i)
        ReleaseTexture(i);
    for (FontSlot& f : fontSlots) {
        gpu::SafeRelease(f.font);
        f = FontSlot {};
    }
    return 1;
}

int cGraphicsManager::CreateRenderTarget(int slot)
{
    if (!ValidTextureSlot(slot) || !device)
        return 0;
    TextureSlot& t = textureSlots[slot];
    // The old objects go first while the name and flags stay, so the same slot can get a new
    // target after its default-pool one is lost.
    gpu::SafeRelease(t.texture);
    gpu::SafeRelease(t.surface);
    if (gpu::Failed(device->CreateTexture(kCaptureWidth, kCaptureHeight, 1, gpu::kUsageRenderTarget,
            gpu::Format::A8R8G8B8, gpu::Pool::Default, &t.texture)))
        return 0;
    return gpu::Failed(t.texture->GetSurfaceLevel(0, &t.surface)) ? 0 : 1;
}

int cGraphicsManager::CreateCaptureTarget(int slot, const char* name)
{
    if (!ValidTextureSlot(slot) || !name || textureSlots[slot].name)
        return -1;
    TextureSlot& t = textureSlots[slot];
    t.colorKey = 0;
    t.captureFlag = 1;
    t.name = name;
    if (!CreateRenderTarget(slot) || gpu::Failed(t.texture->GetLevelDesc(0, &t.desc))) {
        ReleaseTexture(slot);
        return -1;
    }
    return slot;
}
