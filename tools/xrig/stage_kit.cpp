/*
 * Supplies the seeded random stream and the calls that append materials and shapes to a rig. The
 * shape helpers go through Add and then fill in the fields their kind uses, so the same field can
 * hold a point, a size or a direction. The kit does not own the rig, which must outlive it.
 */
#include "stage_kit.h"

namespace xrig {

StageRandom::StageRandom(uint32_t seed)
    : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)
{
    // One draw is thrown away so that the first number handed out is a step further from the seed.
    Next();
}

uint32_t StageRandom::Next()
{
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the upper 31 bits, since the low bits of such a generator repeat after short periods.
    return static_cast<uint32_t>(state_ >> 33);
}

float StageRandom::Range(float lo, float hi)
{
    return lo + (hi - lo) * static_cast<float>(Next() % 1000000u) / 1000000.0f;
}

int StageRandom::Between(int lo, int hi)
{
    // Needs hi >= lo; hi = lo - 1 would divide by zero.
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
}

StageKit::StageKit(Rig* rig)
    : rig_(rig)
{
    rig_->stage = true;
}

int StageKit::Material(const std::string& role, float tile)
{
    // A role already present keeps its first tile, whatever is passed now.
    int m = FindMaterial(*rig_, role);
    if (m >= 0)
        return m;
    RigMaterial material;
    material.name = role;
    material.texture = role + ".png";
    material.tile = tile;
    rig_->materials.push_back(material);
    return static_cast<int>(rig_->materials.size() - 1);
}

RigShape& StageKit::Add(ShapeKind kind, int material)
{
    RigShape s;
    s.kind = kind;
    s.material = material;
    rig_->shapes.push_back(s);
    // Valid only until the next Add, which may move the list.
    return rig_->shapes.back();
}

void StageKit::Box(int material, const dx::Vec3& centre, const dx::Vec3& size, float yawDegrees)
{
    RigShape& s = Add(ShapeKind::Box, material);
    s.a = centre;
    s.b = size;
    s.turn = { 0, yawDegrees, 0 };
}

void StageKit::Cylinder(
    int material, const dx::Vec3& base, float radius, float height, int sides, bool inward)
{
    RigShape& s = Add(ShapeKind::Cylinder, material);
    s.a = base;
    // Holds radius and height here, not a point.
    s.b = { radius, height, 0 };
    s.sides = sides;
    s.inward = inward;
}

void StageKit::Cone(
    int material, const dx::Vec3& base, const dx::Vec3& tip, float radius, float tipRadius, int sides)
{
    RigShape& s = Add(ShapeKind::Cone, material);
    s.a = base;
    s.b = tip;
    s.radius = radius;
    s.radius2 = tipRadius;
    s.sides = sides;
}

void StageKit::Sphere(int material, const dx::Vec3& centre, const dx::Vec3& radii, int sides)
{
    RigShape& s = Add(ShapeKind::Sphere, material);
    s.a = centre;
    s.b = radii;
    s.sides = sides;
}

void StageKit::Stairs(int material, const dx::Vec3& low, const dx::Vec3& high, int steps, bool alongX)
{
    RigShape& s = Add(ShapeKind::Stairs, material);
    s.a = low;
    s.b = high;
    s.sides = steps;
    s.alongX = alongX;
}

void StageKit::Panel(int material, std::initializer_list<dx::Vec3> corners, const dx::Vec3& facing)
{
    RigShape& s = Add(ShapeKind::Panel, material);
    s.points = corners;
    s.a = facing;
}

void StageKit::Floor(int material, float x0, float z0, float x1, float z1, float y)
{
    RigShape& s = Add(ShapeKind::Floor, material);
    s.a = { x0, y, z0 };
    s.b = { x1, y, z1 };
}

} // namespace xrig
