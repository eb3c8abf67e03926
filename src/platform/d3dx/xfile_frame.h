#pragma once

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"
#include "platform/d3dx/mesh_builder.h"
#include "platform/d3dx/skin_info.h"
#include "platform/gpu/types.h"

#include <memory>
#include <string>
#include <vector>

namespace dx {

struct MeshContainer;

// One frame of a model's hierarchy. The loader's allocator makes it (so users may derive
// their own), the loader links it and sets its matrix from the file.
struct Frame {
    virtual ~Frame() = default;

    std::string name; // empty for an unnamed frame
    Matrix transformationMatrix = Matrix::Identity();
    MeshContainer* meshContainer = nullptr;
    Frame* sibling = nullptr;
    Frame* firstChild = nullptr;
};

enum class MeshDataType { Mesh };

struct MeshData {
    MeshDataType type = MeshDataType::Mesh;
    std::shared_ptr<Mesh> mesh;
};

// One mesh of a frame, made by the allocator from what the loader passes it.
struct MeshContainer {
    virtual ~MeshContainer() = default;

    std::string name;
    MeshData meshData;
    std::vector<XMaterial> materials;
    std::vector<uint32_t> adjacency;
    std::shared_ptr<SkinInfo> skinInfo;
    MeshContainer* next = nullptr;
};

// The four callbacks through which the hierarchy loader builds and frees frames and mesh
// containers. Names are null for unnamed objects. A failed callback fails the whole load.
class AllocateHierarchy {
public:
    virtual ~AllocateHierarchy() = default;
    virtual gpu::Result CreateFrame(const char* name, Frame** out) = 0;
    virtual gpu::Result CreateMeshContainer(const char* name, const MeshData& meshData,
        const XMaterial* materials, uint32_t materialCount, const uint32_t* adjacency,
        const std::shared_ptr<SkinInfo>& skinInfo, MeshContainer** out)
        = 0;
    virtual gpu::Result DestroyFrame(Frame* frame) = 0;
    virtual gpu::Result DestroyMeshContainer(MeshContainer* container) = 0;
};

// Makes plain Frame and MeshContainer objects holding what the loader passes: for users that
// need nothing of their own in them (tools, measurements).
class PlainAllocateHierarchy : public AllocateHierarchy {
public:
    gpu::Result CreateFrame(const char* name, Frame** out) override;
    gpu::Result CreateMeshContainer(const char* name, const MeshData& meshData, const XMaterial* materials,
        uint32_t materialCount, const uint32_t* adjacency, const std::shared_ptr<SkinInfo>& skinInfo,
        MeshContainer** out) override;
    gpu::Result DestroyFrame(Frame* frame) override;
    gpu::Result DestroyMeshContainer(MeshContainer* container) override;
};

// Frees a tree (children and siblings included) through the allocator, containers first.
gpu::Result FrameDestroy(Frame* root, AllocateHierarchy* allocator);

// Depth first: the frame, then its children, then its siblings. Null when no frame has the
// name (byte for byte).
Frame* FrameFind(Frame* root, const char* name);

// A sphere around every mesh container's vertices, each carried by its frame's accumulated
// transformation matrices (the frames' current matrices, so call it before animating):
// the centre is the mean of the vertices, the radius the farthest vertex's distance.
// No vertices give the centre (0, 0, 0) and radius 0.
gpu::Result FrameCalculateBoundingSphere(const Frame* root, Vec3* centre, float* radius);

} // namespace dx
