/*
 * Turns sound names into opened Ogg Vorbis sources and remembers them. Load searches the entries
 * first; on a miss it takes the bytes from the reader, opens a source over them and stores it
 * whatever the outcome.
 */
#include "graphics/ogg_cache.h"

#include "core/archive.h"

#include <cstdio>
#include <cstring>

bool ReadArchiveMember(const char* name, std::vector<uint8_t>& bytes)
{
    ArchiveFile file;
    if (!GetArchive().Load(file, name))
        return false;
    bytes.assign(file.data.get(), file.data.get() + file.size);
    return true;
}

cOggCache::cOggCache(OggMemberReader reader)
    : reader_(std::move(reader))
{
}

Dix::sp<Dix::OggVorbisMemory> cOggCache::Find(const char* name) const
{
    for (const Entry& e : entries_)
        if (e.name == name)
            return e.source;
    return {};
}

Dix::sp<Dix::OggVorbisMemory> cOggCache::Load(const char* name)
{
    if (auto found = Find(name))
        return found;
    std::vector<uint8_t> bytes;
    if (!reader_ || !reader_(name, bytes))
        std::fprintf(stderr, "sound: no member %s\n", name);
    Dix::sp<Dix::OggVorbisMemory> source;
    source.Reset(new Dix::OggVorbisMemory(bytes.data(), static_cast<int32_t>(bytes.size()), name));
    // Empty bytes skip this message, since a missing member has already been reported above.
    if (!bytes.empty() && !source->IsReady())
        std::fprintf(stderr, "sound: %s is not a readable Ogg Vorbis file; it stays silent\n", name);
    entries_.push_back({ name, source });
    return source;
}

void cOggCache::Clear()
{
    // Erasing from the front lets the holders go in order of first use.
    while (!entries_.empty())
        entries_.erase(entries_.begin());
}
