#pragma once

#include "rig_description.h"

#include <cstdint>
#include <vector>

namespace xrig {

struct RigVertex {
    dx::Vec3 position;
    dx::Vec3 normal;
    dx::Vec2 uv;
    int bone = -1;
    int bone2 = -1;
    float blend = 0; // weight of bone2; bone gets 1 - blend
};

struct RigFace {
    std::vector<uint32_t> corners; // clockwise seen from the front
    int material = 0;
};

struct RigMesh {
    std::vector<RigVertex> vertices;
    std::vector<RigFace> faces;
};

// The shapes of a rig in model space: boxes (six outward faces), rooms (four inward walls),
// floors and ramps (one upward face) as quads; capsules as eight-sided prisms with pointed
// ends, whose vertices blend along the axis when the capsule names two bones.
RigMesh BuildGeometry(const Rig& rig);

} // namespace xrig
