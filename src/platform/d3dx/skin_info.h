#pragma once

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dx {

inline constexpr uint32_t kUnusedBone = 0xFFFFFFFFu;
// Four influences per vertex at most, so at most twelve bones per triangle.
inline constexpr uint32_t kMaxVertexInfluences = 4;

// One attribute group of an indexed blended mesh: the faces of one material whose bones all
// fit the palette. boneIds[i] is the skin bone behind palette entry i (kUnusedBone when free).
struct BoneCombination {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    std::vector<uint32_t> boneIds;
};

// The skin of one mesh: each bone names the frame that moves it, the offset matrix from mesh
// space into the bone's space, and the weights of the mesh vertices it moves.
class SkinInfo {
public:
    struct Bone {
        std::string name;
        Matrix offset = Matrix::Identity();
        std::vector<uint32_t> vertices;
        std::vector<float> weights;
    };

    struct Influence {
        uint32_t bone = 0;
        float weight = 0;
    };

    struct BlendedMesh {
        std::shared_ptr<Mesh> mesh;
        uint32_t maxVertexInfluences = 0;
        std::vector<BoneCombination> combinations;
    };

    SkinInfo(uint32_t vertices, std::vector<Bone> bones);

    uint32_t GetNumVertices() const { return vertices_; }
    uint32_t GetNumBones() const { return static_cast<uint32_t>(bones_.size()); }
    // Null past the last bone.
    const char* GetBoneName(uint32_t bone) const;
    const Matrix* GetBoneOffsetMatrix(uint32_t bone) const;
    const Bone& GetBone(uint32_t bone) const { return bones_[bone]; }

    // The influences of every vertex as blending uses them: the strongest four, strongest
    // first, scaled to sum to 1. A vertex no bone moves follows bone 0 with weight 1.
    std::vector<std::vector<Influence>> VertexInfluences() const;

    // Builds the indexed blended form of source (whose vertices are this skin's): faces split
    // into attribute groups of at most paletteSize bones, vertices copied per group, and each
    // vertex given its weights (all but the last, which is 1 minus their sum) and four palette
    // indices in one byte each. The mesh's attribute id of a face is its group's index.
    gpu::Result ConvertToIndexedBlendedMesh(
        const Mesh& source, uint32_t options, uint32_t paletteSize, BlendedMesh* out) const;

private:
    uint32_t vertices_;
    std::vector<Bone> bones_;
};

} // namespace dx
