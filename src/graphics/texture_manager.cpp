/*
 * Ties names to textures: a request by name gives back the handle already holding it, or loads the
 * archive member into a free handle whose slot is free too. The graphics manager owns the GPU
 * objects; the handle holds the name and size, and the slot points back into the handle's name
 * buffer. Loading therefore fills the slot first and registers the handle after, while release
 * empties the slot before wiping the handle.
 */
#include "graphics/texture_manager.h"

#include "graphics/graphics_manager.h"

#include <cstdio>
#include <cstring>

namespace {

bool FitsHandleName(const char* name)
{
    // Leaves room for the terminator: 127 bytes fit in the 128-byte name, 128 do not.
    return std::strlen(name) < sizeof(TextureHandle::name);
}

void SetHandleName(TextureHandle& handle, const char* name)
{
    std::memset(handle.name, 0, sizeof(handle.name));
    std::strncpy(handle.name, name, sizeof(handle.name) - 1);
}

TextureSlot* SlotOf(TextureHandle* handle)
{
    if (!handle || handle->slot < 0 || handle->slot >= kTextureSlotCount)
        return nullptr;
    return &g_graphicsManager.textureSlots[handle->slot];
}

} // namespace

cTextureManager::cTextureManager()
{
    RegisterScreenCapture();
    g_graphicsManager.SetGlyphRebuilder(&cTextureManager::RebuildGlyphSlot);
}

cTextureManager::~cTextureManager()
{
    ClearOggCache();
}

TextureHandle* cTextureManager::Find(const char* name)
{
    if (!name)
        return nullptr;
    for (TextureHandle& h : handles)
        if (std::strcmp(h.name, name) == 0)
            return &h;
    return nullptr;
}

TextureHandle* cTextureManager::Load(const char* name)
{
    return Load(name, false);
}

TextureHandle* cTextureManager::LoadHeldAsFile(const char* name)
{
    return Load(name, true);
}

TextureHandle* cTextureManager::Load(const char* name, bool heldAsFile)
{
    if (!name)
        return nullptr;
    // A name already held comes back as it is: no use count is raised, and heldAsFile has no
    // effect on it.
    if (TextureHandle* found = Find(name))
        return found;
    if (!FitsHandleName(name)) {
        std::fprintf(
            stderr, "texture %.127s...: name longer than %zu bytes\n", name, sizeof(TextureHandle::name) - 1);
        return nullptr;
    }
    cGraphicsManager& gm = g_graphicsManager;
    for (int i = 0; i < kTextureHandleCount; ++i) {
        if (handles[i].slot != -1)
            continue;
        // A failed read or decode empties the slot again, so the name test below can tell a taken
        // slot from a failed load.
        if ((heldAsFile ? gm.LoadTextureHeldAsFile(i, name) : gm.LoadTexture(i, name, 0)) == i)
            return Register(i, name);
        // A taken slot sends the load on to the next handle; a failed read or decode would
        // fail the same way in every other slot (the slot reports an undecodable image).
        if (!gm.textureSlots[i].name) {
            if (GetArchiveEntrySize(name) <= 0)
                std::fprintf(stderr, "texture %s: not in the archive\n", name);
            return nullptr;
        }
    }
    std::fprintf(stderr, "texture %s: no free texture handle\n", name);
    return nullptr;
}

int cTextureManager::FindFreeHandle() const
{
    for (int i = 0; i < kTextureHandleCount; ++i)
        if (handles[i].slot == -1)
            return i;
    return -1;
}

bool cTextureManager::HandleAndSlotFree(int index) const
{
    // Both must be free, since a slot can be filled directly through the graphics manager while
    // its handle has none. Index -1 from FindFreeHandle fails here too.
    return index >= 0 && index < kTextureHandleCount && handles[index].slot == -1
        && !g_graphicsManager.textureSlots[index].name;
}

TextureHandle* cTextureManager::Register(int index, const char* name)
{
    TextureHandle& h = handles[index];
    TextureSlot& t = g_graphicsManager.textureSlots[index];
    SetHandleName(h, name);
    h.slot = index;
    h.width = static_cast<std::int32_t>(t.desc.width);
    h.height = static_cast<std::int32_t>(t.desc.height);
    // A load leaves the slot pointing at the caller's string, which may not last; from here it
    // points at the handle's own copy.
    t.name = h.name;
    return &h;
}

void cTextureManager::RegisterScreenCapture()
{
    cGraphicsManager& gm = g_graphicsManager;
    TextureHandle& h = handles[0];
    SetHandleName(h, kScreenCaptureName);
    // Taken before the target is made, so handle 0 stays reserved, with size 0 x 0, even when
    // creation fails.
    h.slot = 0;
    h.width = 0;
    h.height = 0;
    if (gm.CreateCaptureTarget(0, h.name) < 0) {
        if (gm.device)
            std::fprintf(stderr, "%s: the capture target could not be made\n", kScreenCaptureName);
        return;
    }
    h.width = static_cast<std::int32_t>(gm.textureSlots[0].desc.width);
    h.height = static_cast<std::int32_t>(gm.textureSlots[0].desc.height);
}

// The slots must be released before this: they point at the names and glyph faces wiped here, and
// a slot 0 that still has a name would refuse the new capture target.
void cTextureManager::ResetHandles()
{
    for (TextureHandle& h : handles)
        h = TextureHandle {};
    std::memset(glyphFaces_, 0, sizeof(glyphFaces_));
    RegisterScreenCapture();
}

Dix::sp<Dix::OggVorbisMemory> cTextureManager::LoadOggMemory(const char* name)
{
    return oggCache_.Load(name);
}

Dix::sp<Dix::OggVorbisMemory> cTextureManager::FindOggMemory(const char* name) const
{
    return oggCache_.Find(name);
}

void cTextureManager::ClearOggCache()
{
    oggCache_.Clear();
}

cTextureManager& GetTextureManager()
{
    // Built on the first call; without a device by then, the capture has no target until it is
    // registered again.
    static cTextureManager manager;
    return manager;
}

gpu::Texture* GetHandleTexture(TextureHandle* handle)
{
    TextureSlot* t = SlotOf(handle);
    return t ? t->texture : nullptr;
}

void AddTextureRef(TextureHandle* handle)
{
    if (TextureSlot* t = SlotOf(handle))
        ++t->useCount;
}

void ReleaseTextureHandle(TextureHandle* handle)
{
    TextureSlot* t = SlotOf(handle);
    if (!t || t->useCount > 0)
        return;
    g_graphicsManager.ReleaseTexture(handle->slot);
    *handle = TextureHandle {};
}
