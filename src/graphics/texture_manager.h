#pragma once

#include "graphics/ogg_cache.h"
#include "sound/dix_holders.h"
#include "sound/ogg_source.h"

// The registry of named resources over the graphics manager's slots. This part holds
// the cache of encoded sound files, kept by name until exit.
class cTextureManager {
public:
    cTextureManager() = default;
    ~cTextureManager();
    cTextureManager(const cTextureManager&) = delete;
    cTextureManager& operator=(const cTextureManager&) = delete;

    // The cached source of that archive member, read on first use; a closed (silent)
    // source when the member is missing or unreadable.
    Dix::sp<Dix::OggVorbisMemory> LoadOggMemory(const char* name);
    // The cached source of that name, or an empty holder.
    Dix::sp<Dix::OggVorbisMemory> FindOggMemory(const char* name) const;
    void ClearOggCache();

    cOggCache& OggCache() { return oggCache_; }

private:
    cOggCache oggCache_;
};

cTextureManager& GetTextureManager();
