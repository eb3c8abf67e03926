#pragma once

#include "sound/dix_holders.h"

#include <cstdint>
#include <memory>
#include <vorbis/vorbisfile.h>

namespace Dix {

// An open vorbisfile stream over some source of encoded bytes.
class OggVorbisResource {
public:
    OggVorbisResource();
    virtual ~OggVorbisResource();
    OggVorbisResource(const OggVorbisResource&) = delete;
    OggVorbisResource& operator=(const OggVorbisResource&) = delete;

    // Closes the stream.
    virtual void Clear();
    OggVorbis_File& GetFile() { return file_; }
    bool IsReady() const { return ready_; }
    // The links that play: the first and those right after it with its channels and rate.
    // A chained file may change format from one link to the next; 0 when closed.
    int PlayableLinks();
    // A new, independently positioned stream over the same bytes; empty when closed.
    virtual sp<OggVorbisResource> Clone() const = 0;

protected:
    void CloseFile();

    OggVorbis_File file_;
    bool ready_ = false;
};

// An Ogg Vorbis file held whole in memory. Clones share the encoded bytes (never written
// after Load) and have their own vorbisfile state and read position. A clone let go of
// goes back to its loaded source, which hands it out again rewound: setting up a fresh
// vorbisfile stream (headers, codebooks) costs far more than a seek to the start.
class OggVorbisMemory : public OggVorbisResource {
public:
    static constexpr int kNameSize = 256;

    OggVorbisMemory() = default;
    OggVorbisMemory(const void* bytes, int32_t size, const char* name);
    ~OggVorbisMemory() override;

    // Copies the bytes and opens them; false (and closed) when vorbisfile rejects them.
    bool Load(const void* bytes, int32_t size, const char* name);
    void Clear() override;
    sp<OggVorbisResource> Clone() const override;

    const char* Name() const { return name_; }
    int32_t Size() const { return size_; }
    int32_t Position() const { return position_; }

    // The vorbisfile memory callbacks; the data source is the OggVorbisMemory.
    static size_t Read(void* destination, size_t elementSize, size_t count, void* source);
    static int Seek(void* source, ogg_int64_t offset, int whence);
    static long Tell(void* source);
    static int Close(void* source);

    // Clones let go of and kept for the next Clone; at most kMaxIdleClones.
    static constexpr size_t kMaxIdleClones = 4;
    size_t IdleClones() const;

private:
    class ClonePool;

    bool Open();
    void SetName(const char* name);
    OggVorbisMemory* NewClone() const;

    char name_[kNameSize] = {};
    sp<char> bytes_;
    int32_t size_ = 0;
    int32_t position_ = 0;
    // Owned by the loaded source; its clones see it weakly, so the idle clones go with it.
    std::shared_ptr<ClonePool> ownPool_;
    std::weak_ptr<ClonePool> pool_;
};

} // namespace Dix
