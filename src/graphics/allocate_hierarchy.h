#pragma once

#include "graphics/model_frame.h"
#include "platform/d3dx/xfile_frame.h"

class cModelData;

// Builds and frees the frames and mesh containers of one model's hierarchy while it is
// loaded or destroyed: frames get ids in order of creation, meshes get normals when they
// have none, material textures are loaded by name from the model's folder, and skinned
// meshes are converted for indexed blending.
class CAllocateHierarchy : public dx::AllocateHierarchy {
public:
    explicit CAllocateHierarchy(cModelData* model)
        : model_(model)
    {
    }

    gpu::Result CreateFrame(const char* name, dx::Frame** out) override;
    gpu::Result CreateMeshContainer(const char* name, const dx::MeshData& meshData,
        const dx::XMaterial* materials, uint32_t materialCount, const uint32_t* adjacency,
        const std::shared_ptr<dx::SkinInfo>& skinInfo, dx::MeshContainer** out) override;
    gpu::Result DestroyFrame(dx::Frame* frame) override;
    gpu::Result DestroyMeshContainer(dx::MeshContainer* container) override;

private:
    void LoadTextures(ModelMeshContainer& container) const;

    cModelData* model_;
};
