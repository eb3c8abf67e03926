/*
 * Keeps an encoded file in memory and lets vorbisfile read it through callbacks. Load copies the
 * bytes, opens the stream and creates the pool; Clone then lends out streams over the same bytes,
 * taken from the pool or opened anew. The deleter set in Clone brings a released stream back while
 * the loaded source still holds that pool. The pool has a lock, but a stream's position and
 * decoding state have none, so a stream should have one user at a time.
 */
#include "sound/ogg_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace Dix {

class OggVorbisMemory::ClonePool {
public:
    // An idle clone rewound to its start, or null when none is left.
    OggVorbisMemory* Take()
    {
        for (;;) {
            std::unique_ptr<OggVorbisMemory> clone;
            {
                // The lock covers only the list; the seek runs after it is released, so other
                // threads do not wait for it.
                std::lock_guard guard(mutex_);
                if (idle_.empty())
                    return nullptr;
                clone = std::move(idle_.back());
                idle_.pop_back();
            }
            // A clone that cannot be rewound is deleted at the end of this pass, and the next idle
            // one is tried.
            if (ov_time_seek(&clone->GetFile(), 0.0) == 0)
                return clone.release();
        }
    }

    // Keeps an open clone for a later Take; a closed one, or one too many, is deleted.
    void Give(OggVorbisMemory* clone)
    {
        // Declared before the guard, so a surplus clone is destroyed only after the mutex is
        // unlocked.
        std::unique_ptr<OggVorbisMemory> owned(clone);
        if (!owned->IsReady())
            return;
        std::lock_guard guard(mutex_);
        if (idle_.size() < kMaxIdleClones)
            idle_.push_back(std::move(owned));
    }

    size_t Size() const
    {
        std::lock_guard guard(mutex_);
        return idle_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<OggVorbisMemory>> idle_;
};

OggVorbisResource::OggVorbisResource()
{
    // The zeroed state lets ov_clear run on a file that was never opened.
    std::memset(&file_, 0, sizeof file_);
}

OggVorbisResource::~OggVorbisResource()
{
    CloseFile();
}

void OggVorbisResource::CloseFile()
{
    ov_clear(&file_);
    // Zeroed again because closing can happen twice, once in a derived Clear and once more in the
    // base destructor.
    std::memset(&file_, 0, sizeof file_);
    ready_ = false;
}

void OggVorbisResource::Clear()
{
    CloseFile();
}

int OggVorbisResource::PlayableLinks()
{
    const vorbis_info* first = ready_ ? ov_info(&file_, 0) : nullptr;
    if (!first)
        return 0;
    const long links = ov_streams(&file_);
    // Link 0 counts as playable by definition. Rates of 44100, 44100 and 22050 with equal channels
    // give 2, and a later link back at 44100 is not reached.
    int playable = 1;
    for (; playable < links; ++playable) {
        const vorbis_info* link = ov_info(&file_, playable);
        if (!link || link->channels != first->channels || link->rate != first->rate)
            break;
    }
    return playable;
}

OggVorbisMemory::OggVorbisMemory(const void* bytes, int32_t size, const char* name)
{
    Load(bytes, size, name);
}

OggVorbisMemory::~OggVorbisMemory()
{
    Clear();
}

void OggVorbisMemory::Clear()
{
    size_ = 0;
    position_ = 0;
    // Dropping the pool deletes the idle clones. Those still lent out keep the shared bytes alive
    // and are deleted on release.
    ownPool_.reset();
    pool_.reset();
    bytes_.Clear();
    CloseFile();
}

void OggVorbisMemory::SetName(const char* name)
{
    std::memset(name_, 0, sizeof name_);
    if (name)
        std::strncpy(name_, name, kNameSize - 1);
}

bool OggVorbisMemory::Load(const void* bytes, int32_t size, const char* name)
{
    Clear();
    // Empty input still goes on to Open, where vorbisfile finds no header and the load fails.
    if (size > 0 && bytes) {
        char* copy = new char[size];
        std::memcpy(copy, bytes, size);
        bytes_.Reset(copy);
        size_ = size;
    }
    if (!Open()) {
        Clear();
        return false;
    }
    SetName(name);
    ownPool_ = std::make_shared<ClonePool>();
    pool_ = ownPool_;
    ready_ = true;
    // The message counts links from 1: with 2 playable links out of 3 it names link 3 of 3.
    if (const int playable = PlayableLinks(); playable < ov_streams(&file_))
        std::fprintf(stderr, "sound: %s changes its channels or rate at link %d of %ld; it ends there\n",
            name_, playable + 1, ov_streams(&file_));
    return true;
}

bool OggVorbisMemory::Open()
{
    position_ = 0;
    const ov_callbacks callbacks { &OggVorbisMemory::Read, &OggVorbisMemory::Seek, &OggVorbisMemory::Close,
        &OggVorbisMemory::Tell };
    // vorbisfile keeps this pointer as its data source, so the object must stay at the same
    // address while the stream is open.
    return ov_open_callbacks(this, &file_, nullptr, 0, callbacks) == 0;
}

sp<OggVorbisResource> OggVorbisMemory::Clone() const
{
    sp<OggVorbisResource> result;
    if (!ready_)
        return result;
    const std::shared_ptr<ClonePool> pool = pool_.lock();
    // The pool is gone when a clone is itself cloned after its source was cleared; a new stream is
    // opened then.
    OggVorbisMemory* copy = pool ? pool->Take() : nullptr;
    if (!copy)
        copy = NewClone();
    if (!copy)
        return result;
    // The deleter holds the pool weakly, since a strong reference would keep idle clones alive
    // after their source. Locking it keeps the pool in place during Give.
    result.Reset(copy, [pool = pool_](OggVorbisResource* released) {
        auto* clone = static_cast<OggVorbisMemory*>(released);
        if (const std::shared_ptr<ClonePool> alive = pool.lock())
            alive->Give(clone);
        else
            delete clone;
    });
    return result;
}

OggVorbisMemory* OggVorbisMemory::NewClone() const
{
    // ownPool_ stays empty in a clone; only the loaded source keeps the pool alive.
    auto* copy = new OggVorbisMemory;
    std::memcpy(copy->name_, name_, sizeof name_);
    copy->bytes_ = bytes_;
    copy->size_ = size_;
    copy->pool_ = pool_;
    if (!copy->Open()) {
        delete copy;
        return nullptr;
    }
    copy->ready_ = true;
    return copy;
}

size_t OggVorbisMemory::IdleClones() const
{
    return ownPool_ ? ownPool_->Size() : 0;
}

size_t OggVorbisMemory::Read(void* destination, size_t elementSize, size_t count, void* source)
{
    auto* self = static_cast<OggVorbisMemory*>(source);
    if (!destination || elementSize == 0)
        return 0;
    const size_t left = static_cast<size_t>(self->size_ - self->position_);
    // Only whole elements are copied: with 10 bytes left, a request for 5 elements of 4 bytes
    // returns 2 and advances by 8.
    const size_t n = std::min(count, left / elementSize);
    if (n > 0)
        std::memcpy(destination, self->bytes_.get() + self->position_, n * elementSize);
    self->position_ += static_cast<int32_t>(n * elementSize);
    return n;
}

int OggVorbisMemory::Seek(void* source, ogg_int64_t offset, int whence)
{
    auto* self = static_cast<OggVorbisMemory*>(source);
    const int64_t delta = static_cast<int32_t>(offset);
    int64_t p;
    switch (whence) {
    case SEEK_SET:
        p = delta;
        break;
    case SEEK_CUR:
        p = self->position_ + delta;
        break;
    case SEEK_END:
        p = self->size_ + delta;
        break;
    default:
        return -1;
    }
    // The position is clamped even when the seek is refused: in a 100-byte file, SEEK_END with
    // -120 gives -20, moves to 0 and returns -1.
    self->position_ = static_cast<int32_t>(std::clamp<int64_t>(p, 0, self->size_));
    return p >= 0 && p <= self->size_ ? 0 : -1;
}

long OggVorbisMemory::Tell(void* source)
{
    return static_cast<OggVorbisMemory*>(source)->position_;
}

int OggVorbisMemory::Close(void*)
{
    // There is nothing to close here, as the bytes belong to their shared holder.
    return 0;
}

} // namespace Dix
