#pragma once

#include "platform/d3dx/math.h"

#include <string>
#include <vector>

// A jointed figure or a stage as a small text description (see docs/xfile.md): materials,
// bones placed relative to their parents, shapes bound to bones, and motions of rotation keys.
namespace xrig {

struct RigMaterial {
    std::string name;
    float rgba[4] = { 1, 1, 1, 1 };
    float emissive[3] = { 0, 0, 0 };
    std::string texture;
};

struct RigBone {
    std::string name;
    int parent = -1;
    dx::Vec3 offset; // from the parent's origin
};

enum class ShapeKind { Box, Capsule, Room, Ramp, Floor };

struct RigShape {
    ShapeKind kind = ShapeKind::Box;
    int bone = -1; // -1 for stages
    int bone2 = -1; // a capsule's far end may blend into a second bone
    int material = 0;
    dx::Vec3 a; // box, room: centre; capsule: first end; ramp, floor: low corner (x, y, z)
    dx::Vec3 b; // box, room: size; capsule: second end; ramp, floor: high corner
    float radius = 0; // capsule
};

struct RigKey {
    int bone = 0;
    float seconds = 0;
    dx::Vec3 degrees; // pitch x, yaw y, roll z
    dx::Vec3 move; // from the bone's place, in its parent's space
};

struct RigMotion {
    std::string name;
    std::vector<RigKey> keys;
};

struct Rig {
    bool stage = false;
    unsigned ticksPerSecond = 4800;
    std::vector<RigMaterial> materials;
    std::vector<RigBone> bones;
    std::vector<RigShape> shapes;
    std::vector<RigMotion> motions;
};

// Reads a description; on failure returns false with "line N: reason".
bool ParseRig(const std::string& text, Rig* rig, std::string* error);

} // namespace xrig
