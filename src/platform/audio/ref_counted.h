#pragma once

#include <atomic>
#include <cstdint>

namespace plat::audio {

// Intrusive reference count of the layer's objects: the last Release deletes.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    uint32_t AddRef() { return ++refs_; }
    uint32_t Release()
    {
        const uint32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<uint32_t> refs_ { 1 };
};

} // namespace plat::audio
