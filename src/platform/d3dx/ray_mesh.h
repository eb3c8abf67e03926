#pragma once

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"

#include <cstdint>
#include <vector>

namespace dx {

struct IntersectInfo {
    uint32_t faceIndex = 0;
    float u = 0; // the hit is v0 + u (v1 - v0) + v (v2 - v0)
    float v = 0;
    float dist = 0; // in lengths of the ray's direction
};

struct RayHit {
    bool hit = false;
    IntersectInfo nearest;
    std::vector<IntersectInfo> all; // every hit in face order; empty without a hit
};

// Tests the ray origin + t * direction (t >= 0) against every face of the mesh, both sides.
// The direction need not be unit length: distances count its lengths.
RayHit Intersect(const Mesh& mesh, const Vec3& origin, const Vec3& direction);

} // namespace dx
