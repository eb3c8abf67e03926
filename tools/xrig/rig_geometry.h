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

// The shapes of a rig in model space, every face turned clockwise as seen from the side its
// normals point to: boxes (six outward faces), rooms and inward cylinders (walls facing in),
// floors, discs, ramps, stairs, roofs, cylinders, cones and capsules (eight-sided by default,
// their rings blending from the first bone to the second when two are named) and spheres.
// Figures take texture coordinates from their shapes' parts of the texture; stages from the
// world, one repeat of a texture every `tile` units of its material.
RigMesh BuildGeometry(const Rig& rig);

// Keeps only the materials that faces use, in their order.
void DropUnusedMaterials(Rig* rig, RigMesh* mesh);

// Stages: vertices with the same place and texture coordinates become one (their normals
// averaged), so a floor of many faces is stored with one vertex per corner.
void MergeVertices(RigMesh* mesh);

} // namespace xrig
