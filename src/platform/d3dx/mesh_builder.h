#pragma once

#include "platform/d3dx/mesh.h"
#include "platform/d3dx/skin_info.h"
#include "platform/d3dx/xfile_document.h"
#include "platform/gpu/types.h"

#include <memory>
#include <string>
#include <vector>

namespace dx {

// A material as a file gives it: the colours (ambient 0, specular and emissive alpha 0) and
// the texture file name as written (empty for none).
struct XMaterial {
    gpu::Material material;
    std::string textureFilename;
};

inline constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

// One mesh object of a file turned into a triangle mesh.
struct BuiltMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<XMaterial> materials; // empty when the file has no material list
    std::vector<uint32_t> adjacency; // three per face: the face across each edge, or kNoNeighbour
    std::shared_ptr<SkinInfo> skin; // null without skin weights
};

XMaterial MaterialFromFile(const xfile::MaterialData& data);

// Polygons become fans (0, i, i + 1) with the polygon's material; a vertex whose corners use
// different normals is split, the copies keeping its colour, coordinates and skin weights.
// Vertex i of the file stays vertex i; the copies follow the file's vertices. The format is
// position, then normal, diffuse colour and texture coordinates where the file has them.
// The faces are sorted by material. Fails with a reason when the vertices do not fit 16-bit
// indices: at the first polygon whose split passes them, before the rest is built. Time grows
// with the corners. Geometry leaves the adjacency empty and the skin null, for users of the
// mesh alone.
enum class MeshParts { All, Geometry };
bool BuildMesh(const xfile::MeshData& data, uint32_t options, BuiltMesh* out, std::string* error,
    MeshParts parts = MeshParts::All);

// Fills the normals of a mesh that has room for them: each vertex gets the normalised sum of
// the (area-weighted) normals of the faces that use it.
gpu::Result ComputeNormals(Mesh* mesh);

} // namespace dx
