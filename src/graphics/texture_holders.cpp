#include "graphics/texture_holders.h"

#include "graphics/texture_manager.h"

#include <cstdint>

namespace {

struct Holds {
    std::int32_t count = 0;
    bool broughtIn = false; // not loaded before the first hold
};

Holds& HoldsOf(int index)
{
    static Holds holds[kTextureHandleCount];
    return holds[index];
}

int IndexOf(const TextureHandle* handle)
{
    const TextureHandle* first = GetTextureManager().handles;
    if (!handle || handle < first || handle >= first + kTextureHandleCount)
        return -1;
    return static_cast<int>(handle - first);
}

} // namespace

TextureHandle* AcquireTexture(const char* name)
{
    cTextureManager& textures = GetTextureManager();
    const bool loaded = textures.Find(name) != nullptr;
    TextureHandle* handle = textures.Load(name);
    const int index = IndexOf(handle);
    if (index < 0)
        return handle;
    Holds& holds = HoldsOf(index);
    // A texture that was not loaded cannot be held by anyone: counts of a handle used
    // before belong to an earlier texture.
    if (!loaded)
        holds = Holds { 0, true };
    else if (holds.count == 0)
        holds.broughtIn = false;
    ++holds.count;
    return handle;
}

void ReleaseAcquiredTexture(TextureHandle* handle)
{
    const int index = IndexOf(handle);
    if (index < 0)
        return;
    Holds& holds = HoldsOf(index);
    if (holds.count <= 0)
        return;
    if (--holds.count == 0 && holds.broughtIn)
        ReleaseTextureHandle(handle);
}
