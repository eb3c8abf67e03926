#pragma once

#include "rig_description.h"

#include <cstdint>
#include <string>

namespace xrig {

// A small generator of its own, so that layouts depend on nothing but their seed.
class StageRandom {
public:
    explicit StageRandom(uint32_t seed);
    uint32_t Next();
    // Uniform in [lo, hi).
    float Range(float lo, float hi);
    // Uniform in [lo, hi] (whole numbers).
    int Between(int lo, int hi);
    bool Chance(float p) { return Range(0, 1) < p; }

private:
    uint64_t state_;
};

// What the generators build a stage with: materials by their role, each the texture
// "ROLE.png" of the stage's palette, and the shapes, samples and places of the stage.
class StageKit {
public:
    explicit StageKit(Rig* rig);

    // The material of a role, added on first use with one texture repeat every `tile` units.
    int Material(const std::string& role, float tile = 40);

    RigShape& Add(ShapeKind kind, int material);
    void Box(int material, const dx::Vec3& centre, const dx::Vec3& size, float yawDegrees = 0);
    void Cylinder(
        int material, const dx::Vec3& base, float radius, float height, int sides, bool inward = false);
    void Cone(
        int material, const dx::Vec3& base, const dx::Vec3& tip, float radius, float tipRadius, int sides);
    void Sphere(int material, const dx::Vec3& centre, const dx::Vec3& radii, int sides);
    void Stairs(int material, const dx::Vec3& low, const dx::Vec3& high, int steps, bool alongX);
    // A flat polygon facing along `facing`.
    void Panel(int material, std::initializer_list<dx::Vec3> corners, const dx::Vec3& facing);
    void Floor(int material, float x0, float z0, float x1, float z1, float y);

    void Sample(float x, float y, float z) { rig_->samples.push_back({ x, y, z }); }
    void Start(const dx::Vec3& p) { rig_->start = p; }
    void Spot(const dx::Vec3& p) { rig_->spots.push_back(p); }
    Rig& rig() { return *rig_; }

private:
    Rig* rig_;
};

} // namespace xrig
