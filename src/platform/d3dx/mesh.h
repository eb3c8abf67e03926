#pragma once

#include "platform/d3dx/math.h"
#include "platform/gpu/types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx {

class RayMeshTree;

// Vertex-format bits beyond the device's own (gpu::Fvf): the position field can carry blend
// weights ("betas"), and the last beta can hold four byte-sized palette indices.
inline constexpr uint32_t kFvfPositionMask = 0x00E;
inline constexpr uint32_t kFvfXyzB1 = 0x004;
inline constexpr uint32_t kFvfXyzB5 = 0x00C;
inline constexpr uint32_t kFvfLastBetaUByte4 = 0x1000;

// XYZ with n betas (n from 1 to 5).
constexpr uint32_t FvfXyzB(uint32_t betas)
{
    return kFvfXyzB1 + 2 * (betas - 1);
}

// Where each component of a vertex lies. Components come in this order: position, betas,
// normal, diffuse colour, texture coordinates. Absent components have offset -1.
struct FvfLayout {
    uint32_t stride = 0;
    uint32_t betas = 0; // floats after the position (the last one may be the index bytes)
    bool lastBetaIndices = false;
    int normal = -1;
    int diffuse = -1;
    int texcoord = -1;
    int betaOffset = 12;
};

// False for formats a mesh cannot hold (no position, more than one texture set, ...).
bool FvfSupported(uint32_t fvf);
FvfLayout GetFvfLayout(uint32_t fvf);
uint32_t FvfVertexSize(uint32_t fvf);

inline constexpr uint32_t kMeshManaged = 0x1;
inline constexpr uint32_t kMeshSystemMem = 0x2;
inline constexpr uint32_t kMeshOptVertexCache = 0x4;

// The faces of one attribute id, contiguous in the index data.
struct AttributeRange {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
};

// A triangle mesh held on the CPU: vertices packed in their format's order, three 16-bit
// indices per face, an attribute id per face and the attribute table. Uploading it to the
// device is the drawing code's task; the table says which faces each subset draws.
class Mesh {
public:
    static constexpr uint32_t kMaxVertices = 65535;

    // Null when the format is not supported or the vertices do not fit 16-bit indices.
    static std::shared_ptr<Mesh> Create(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf);

    uint32_t GetFVF() const { return fvf_; }
    uint32_t GetOptions() const { return options_; }
    uint32_t GetNumVertices() const { return vertices_; }
    uint32_t GetNumFaces() const { return faces_; }
    uint32_t GetNumBytesPerVertex() const { return layout_.stride; }
    const FvfLayout& Layout() const { return layout_; }

    // The writable views of the vertices and faces drop the ray tree (RayTree).
    uint8_t* VertexData()
    {
        rayTree_.reset();
        return vertexBytes_.data();
    }
    const uint8_t* VertexData() const { return vertexBytes_.data(); }
    uint16_t* IndexData()
    {
        rayTree_.reset();
        return indices_.data();
    }
    const uint16_t* IndexData() const { return indices_.data(); }
    uint32_t* AttributeData() { return attributes_.data(); }
    const uint32_t* AttributeData() const { return attributes_.data(); }

    Vec3 Position(uint32_t vertex) const;
    void SetPosition(uint32_t vertex, const Vec3& p);
    // Zero where the format has no normal.
    Vec3 Normal(uint32_t vertex) const;
    void SetNormal(uint32_t vertex, const Vec3& n);

    // Sorts the faces by attribute id (keeping their order within an id) and rebuilds the table.
    void SortFacesByAttribute();
    const std::vector<AttributeRange>& GetAttributeTable() const { return table_; }
    // The range of an attribute id, or null when no face has it.
    const AttributeRange* FindSubset(uint32_t attribId) const;

    // The faces in a tree of boxes for ray tests (ray_mesh.h), built on first use and kept until
    // the positions or the faces change through this mesh's members. Main thread only.
    const RayMeshTree& RayTree() const;

    // A copy in another vertex format: shared components are copied, new ones are zero (a new
    // diffuse colour is white), dropped ones are lost. Null when the format is not supported.
    std::shared_ptr<Mesh> CloneMeshFVF(uint32_t options, uint32_t fvf) const;

    // The vertex elements of the format, or the ones set by UpdateSemantics.
    const std::vector<gpu::VertexElement>& GetDeclaration() const { return declaration_; }
    // Re-types elements over the same bytes (for instance blend indices read as a colour).
    // Fails when an element would lie outside a vertex.
    gpu::Result UpdateSemantics(const std::vector<gpu::VertexElement>& elements);

private:
    Mesh(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf);
    void BuildTable();

    uint32_t faces_;
    uint32_t vertices_;
    uint32_t options_;
    uint32_t fvf_;
    FvfLayout layout_;
    std::vector<uint8_t> vertexBytes_;
    std::vector<uint16_t> indices_;
    std::vector<uint32_t> attributes_;
    std::vector<AttributeRange> table_;
    std::vector<gpu::VertexElement> declaration_;
    mutable std::shared_ptr<const RayMeshTree> rayTree_;
};

} // namespace dx
