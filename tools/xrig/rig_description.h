#pragma once

#include "platform/d3dx/math.h"

#include <string>
#include <vector>

// A jointed figure or a stage as a small text description (see docs/xrig.md): materials,
// bones placed in model space, shapes bound to bones, and motions of keys.
namespace xrig {

// A part of a texture: u0, v0 at the top left, u1, v1 at the bottom right.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct RigMaterial {
    std::string name;
    float rgba[4] = { 1, 1, 1, 1 };
    float emissive[3] = { 0, 0, 0 };
    bool explicitEmissive = false; // else the rig's ambient share of the diffuse colour
    std::string texture;
    float tile = 32; // stages: world units per repeat of the texture
    UvRect region; // figures: the part of the texture its shapes show unless they say
};

struct RigBone {
    std::string name;
    int parent = -1;
    dx::Vec3 offset; // the joint's place in model space
};

// Terrain is made by the stage generators only (a grid of heights); a panel is a flat polygon
// of given corners facing along `a` (a rectangle in descriptions, any polygon from the
// generators).
enum class ShapeKind {
    Box,
    Capsule,
    Sphere,
    Cone,
    Cylinder,
    Room,
    Ramp,
    Floor,
    Stairs,
    Roof,
    Disc,
    Terrain,
    Panel
};

struct RigShape {
    ShapeKind kind = ShapeKind::Box;
    int bone = -1; // -1 for stages
    int bone2 = -1; // a capsule's or cone's far end may blend into a second bone
    int material = 0;
    // box, sphere, room, roof: centre; capsule, cone: first end; floor, ramp, stairs: low
    // corner; cylinder, disc: centre of the base
    dx::Vec3 a;
    // box, room, roof: size; sphere: radii; capsule, cone: second end; floor, ramp, stairs:
    // high corner; cylinder: (radius, height, unused); disc: (radius, unused, unused)
    dx::Vec3 b;
    float radius = 0; // capsule; cone at its first end
    float radius2 = 0; // cone at its second end
    int sides = 8; // capsule, cone, cylinder, disc, sphere: around; stairs: steps
    dx::Vec3 turn; // box, sphere: degrees (pitch, yaw, roll) about the centre
    bool inward = false; // cylinder: the walls of a round room, no top
    bool alongX = false; // stairs and roofs run along x instead of z
    UvRect uv; // figures: the part of the texture the shape shows
    bool hasFront = false;
    UvRect front; // figures: the part shown on faces turned to -z (a face, a chest)
    int part = -1; // index into Rig::parts, -1 for none
    // Terrain: from corner a to corner b (x, z) in cellsX by cellsZ cells, heights row by row
    // along x, (cellsX + 1) * (cellsZ + 1) of them; a material per cell (-1: the shape's).
    int cellsX = 0, cellsZ = 0;
    std::vector<float> heights;
    std::vector<int> cellMaterials;
    std::vector<dx::Vec3> points; // panel corners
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

// A named group of shapes that a variant may leave out, add or grow.
struct RigPart {
    std::string name;
    bool shown = true; // "optional" parts are left out unless a variant takes them
};

// A texture file that the model's materials name, and the generated picture packed under
// that name in the model's folder.
struct RigImage {
    std::string file;
    std::string source;
};

// An area of a stage's floor to walk on: samples every `step` units, the floor at most
// `height` high.
struct WalkArea {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    float height = 0;
    float step = 20;
};

struct Rig {
    bool stage = false;
    unsigned ticksPerSecond = 4800;
    float ambient = 0.3f; // emissive share of the diffuse colour of materials without one
    std::vector<RigMaterial> materials;
    std::vector<RigBone> bones;
    std::vector<RigShape> shapes;
    std::vector<RigMotion> motions;
    std::vector<RigPart> parts;
    std::vector<RigImage> images;
    // Stages: where to walk, where the player starts, places for characters.
    std::vector<WalkArea> walks;
    std::vector<dx::Vec3> samples; // floor points with their height, from the generators
    dx::Vec3 start;
    std::vector<dx::Vec3> spots;
};

// Reads a description; on failure returns false with "line N: reason".
bool ParseRig(const std::string& text, Rig* rig, std::string* error);

int FindBone(const Rig& rig, const std::string& name);
int FindMaterial(const Rig& rig, const std::string& name);
int FindPart(const Rig& rig, const std::string& name);

} // namespace xrig
