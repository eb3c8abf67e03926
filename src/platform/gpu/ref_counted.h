#pragma once

#include <cstdint>

namespace gpu {

// Reference counting for device objects: created with one reference, deleted when the last
// one is released. Main thread only.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    virtual uint32_t AddRef() { return ++refs_; }
    virtual uint32_t Release()
    {
        uint32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    uint32_t RefCount() const { return refs_; }

protected:
    virtual ~RefCounted() = default;

private:
    uint32_t refs_ = 1;
};

// Releases *p when set and clears it.
template <typename T> void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

} // namespace gpu
