#include "graphics/texture_manager.h"

cTextureManager::~cTextureManager()
{
    ClearOggCache();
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
    static cTextureManager manager;
    return manager;
}
