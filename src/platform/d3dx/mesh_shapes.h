#pragma once

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"

#include <cstdint>
#include <memory>

namespace dx {

// Meshes of simple solids centred on the origin, position and normal only, faces clockwise as
// seen from outside. Null for sizes or divisions that make no solid.

// slices around y (at least 3), stacks from +y to -y (at least 2).
std::shared_ptr<Mesh> CreateSphere(float radius, uint32_t slices, uint32_t stacks);
// Width along x, height along y, depth along z; 24 vertices, 12 faces.
std::shared_ptr<Mesh> CreateBox(float width, float height, float depth);

// The smallest and largest coordinates of count positions, each the first 12 bytes of a
// vertex of `stride` bytes. False for no vertices.
bool ComputeBoundingBox(const uint8_t* vertices, uint32_t count, uint32_t stride, Vec3* min, Vec3* max);

} // namespace dx
