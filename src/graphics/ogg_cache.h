#pragma once

#include "sound/dix_holders.h"
#include "sound/ogg_source.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads one member's bytes by name; false when there is no such member.
using OggMemberReader = std::function<bool(const char* name, std::vector<uint8_t>& bytes)>;

// The member reader over the resource archive's current index.
bool ReadArchiveMember(const char* name, std::vector<uint8_t>& bytes);

// Encoded sound files by name, in the order of first use, kept until cleared. A name
// without a member is kept too, as a closed source, so it is looked up only once.
class cOggCache {
public:
    explicit cOggCache(OggMemberReader reader = ReadArchiveMember);

    // The cached source of that name, read and opened on first use.
    Dix::sp<Dix::OggVorbisMemory> Load(const char* name);
    // The cached source of that name, or an empty holder.
    Dix::sp<Dix::OggVorbisMemory> Find(const char* name) const;
    void Clear();
    size_t Size() const { return entries_.size(); }

    void SetMemberReader(OggMemberReader reader) { reader_ = std::move(reader); }

private:
    struct Entry {
        std::string name;
        Dix::sp<Dix::OggVorbisMemory> source;
    };

    std::vector<Entry> entries_;
    OggMemberReader reader_;
};
