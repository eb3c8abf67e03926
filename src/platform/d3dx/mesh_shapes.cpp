/*
 * Generates spheres and boxes as indexed triangle meshes and measures the bounds of raw vertex
 * data. Both generators collect positions, unit normals and triangles in local lists and pass them
 * to Assemble, which creates the mesh. They need not care about winding, because Assemble corrects
 * it from the normals.
 */
#include "platform/d3dx/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dx {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kFvf = gpu::kFvfXyz | gpu::kFvfNormal;

// Fills a mesh from positions, normals and triangles, turning each triangle to face along
// its vertices' normals.
std::shared_ptr<Mesh> Assemble(
    const std::vector<Vec3>& positions, const std::vector<Vec3>& normals, std::vector<uint32_t> triangles)
{
    auto mesh = Mesh::Create(static_cast<uint32_t>(triangles.size() / 3),
        static_cast<uint32_t>(positions.size()), kMeshManaged, kFvf);
    if (!mesh)
        return nullptr;
    for (uint32_t v = 0; v < positions.size(); ++v) {
        mesh->SetPosition(v, positions[v]);
        mesh->SetNormal(v, normals[v]);
    }
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Vec3& a = positions[triangles[t]];
        Vec3 facing = Vec3Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a);
        Vec3 outward = normals[triangles[t]] + normals[triangles[t + 1]] + normals[triangles[t + 2]];
        // Only the sign matters, so neither vector is normalised. On a box's +x side the first
        // triangle's cross product points to -x while its normals sum to (3, 0, 0); the dot
        // product is negative and two corners are swapped.
        if (Vec3Dot(facing, outward) < 0)
            std::swap(triangles[t + 1], triangles[t + 2]);
    }
    // Copied only after the loop above, which may still reorder the corners.
    std::copy(triangles.begin(), triangles.end(), mesh->IndexData());
    mesh->SortFacesByAttribute();
    return mesh;
}

} // namespace

std::shared_ptr<Mesh> CreateSphere(float radius, uint32_t slices, uint32_t stacks)
{
    // Written as a negated comparison so that a NaN radius is refused as well.
    if (!(radius > 0) || slices < 3 || stacks < 2)
        return nullptr;
    std::vector<Vec3> positions { { 0, radius, 0 } };
    std::vector<Vec3> normals { { 0, 1, 0 } };
    // Only the rings between the poles are made here, each pole being a single vertex: 8 slices
    // and 4 stacks give 3 rings and 2 + 24 = 26 vertices.
    for (uint32_t s = 1; s < stacks; ++s) {
        float phi = kPi * s / stacks;
        for (uint32_t i = 0; i < slices; ++i) {
            float theta = 2 * kPi * i / slices;
            Vec3 n { std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta) };
            positions.push_back(n * radius);
            normals.push_back(n);
        }
    }
    positions.push_back({ 0, -radius, 0 });
    normals.push_back({ 0, -1, 0 });
    const uint32_t bottom = static_cast<uint32_t>(positions.size() - 1);
    // The 1 skips the top pole, and the modulo closes the ring: with 8 slices, ring(2, 8) is 9,
    // the same vertex as ring(2, 0).
    auto ring = [&](uint32_t s, uint32_t i) { return 1 + (s - 1) * slices + i % slices; };
    std::vector<uint32_t> triangles;
    for (uint32_t i = 0; i < slices; ++i) {
        triangles.insert(triangles.end(), { 0, ring(1, i), ring(1, i + 1) });
        // Two triangles for each quad between neighbouring rings; with 2 stacks there is one ring
        // and this adds nothing.
        for (uint32_t s = 1; s + 1 < stacks; ++s)
            triangles.insert(triangles.end(),
                { ring(s, i), ring(s + 1, i), ring(s + 1, i + 1), ring(s, i), ring(s + 1, i + 1),
                    ring(s, i + 1) });
        triangles.insert(triangles.end(), { bottom, ring(stacks - 1, i + 1), ring(stacks - 1, i) });
    }
    return Assemble(positions, normals, std::move(triangles));
}

std::shared_ptr<Mesh> CreateBox(float width, float height, float depth)
{
    // Zero is allowed and gives a flat box; negative and NaN sizes are refused.
    if (!(width >= 0) || !(height >= 0) || !(depth >= 0))
        return nullptr;
    const float half[3] = { width / 2, height / 2, depth / 2 };
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> triangles;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : { -1.0f, 1.0f }) {
            // Each side gets four vertices of its own, since corners shared between sides could
            // not hold a different normal for each.
            const uint32_t base = static_cast<uint32_t>(positions.size());
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            // The corners go round the rectangle in order, which lets the two triangles below
            // split it along the diagonal from the first to the third.
            for (auto [su, sv] :
                { std::pair { -1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, -1.0f } }) {
                float p[3] = {};
                p[axis] = sign * half[axis];
                p[u] = su * half[u];
                p[v] = sv * half[v];
                float n[3] = {};
                n[axis] = sign;
                positions.push_back({ p[0], p[1], p[2] });
                normals.push_back({ n[0], n[1], n[2] });
            }
            triangles.insert(triangles.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
        }
    return Assemble(positions, normals, std::move(triangles));
}

bool ComputeBoundingBox(const uint8_t* vertices, uint32_t count, uint32_t stride, Vec3* min, Vec3* max)
{
    if (count == 0 || !vertices || stride < 12)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Vec3 p;
        // Copied out because the bytes need not be aligned for a Vec3; the cast keeps the offset
        // from wrapping at 32 bits.
        std::memcpy(&p, vertices + static_cast<size_t>(i) * stride, sizeof p);
        if (i == 0) {
            *min = *max = p;
            continue;
        }
        *min = { std::min(min->x, p.x), std::min(min->y, p.y), std::min(min->z, p.z) };
        *max = { std::max(max->x, p.x), std::max(max->y, p.y), std::max(max->z, p.z) };
    }
    return true;
}

} // namespace dx
