#pragma once

#include "platform/gpu/device_state.h"
#include "platform/gpu/resources.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gpu {

// Versions of the backend's objects by kind and backend handle: a new one for every object
// made and every upload of its contents, so that equal versions mean equal contents.
class ObjectVersions {
public:
    void Renew(ObjectKind kind, uint32_t id) { versions_[Key(kind, id)] = ++last_; }
    void Forget(ObjectKind kind, uint32_t id) { versions_.erase(Key(kind, id)); }
    // 0 for an object never made or uploaded.
    uint64_t Of(ObjectKind kind, uint32_t id) const;

private:
    static uint64_t Key(ObjectKind kind, uint32_t id) { return uint64_t(kind) << 32 | id; }
    std::unordered_map<uint64_t, uint64_t> versions_;
    uint64_t last_ = 0;
};

// Everything a draw's pixels depend on, as bytes: two draws with equal signatures onto equal
// pixels leave equal pixels. False (and no signature) for a draw whose result also depends
// on what changes without an upload: one that writes depth or stencil, or reads a texture
// that is drawn into.
bool SignDraw(const DrawCall& call, const ObjectVersions& versions, std::vector<uint8_t>* out);

} // namespace gpu
