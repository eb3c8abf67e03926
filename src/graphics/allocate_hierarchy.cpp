/*
 * Creates and destroys the frames and mesh containers of one model. CreateMeshContainer takes the
 * mesh through normals, adjacency, materials and textures, then either hands it to the model for
 * skinning or creates a plain GPU mesh. The caller receives the container only once all this has
 * succeeded; on the failures detected along the way it is destroyed here, textures included.
 */
#include "graphics/allocate_hierarchy.h"

#include "graphics/model_data.h"
#include "graphics/texture_manager.h"
#include "platform/d3dx/mesh_builder.h"

#include <cstdio>
#include <string>

namespace {

dx::XMaterial GreyDefaultMaterial()
{
    dx::XMaterial m;
    m.material.diffuse = { 0.5f, 0.5f, 0.5f, 0.0f };
    m.material.specular = m.material.diffuse;
    return m;
}

// The mesh as the container holds it: with normals, computed when the file has none.
std::shared_ptr<dx::Mesh> MeshWithNormals(const std::shared_ptr<dx::Mesh>& mesh)
{
    // A mesh that already has normals is shared, not copied. Otherwise a clone receives them and
    // the source stays as it was; a null result means that cloning or computing failed.
    if (mesh->GetFVF() & gpu::kFvfNormal)
        return mesh;
    std::shared_ptr<dx::Mesh> clone
        = mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | gpu::kFvfNormal);
    if (clone && gpu::Failed(dx::ComputeNormals(clone.get())))
        return nullptr;
    return clone;
}

} // namespace

gpu::Result CAllocateHierarchy::CreateFrame(const char* name, dx::Frame** out)
{
    auto* frame = new ModelFrame();
    if (name)
        frame->name = name;
    // Each call takes an id from the model, so the order in which frames are created determines
    // their numbering.
    frame->frameId = model_->TakeFrameId();
    *out = frame;
    return gpu::kOk;
}

void CAllocateHierarchy::LoadTextures(ModelMeshContainer& container) const
{
    // Keeps one handle per material at the same index; materials without a file name keep null, so
    // the two arrays stay aligned.
    container.textureHandles.assign(container.materials.size(), nullptr);
    for (size_t i = 0; i < container.materials.size(); ++i) {
        std::string& file = container.materials[i].textureFilename;
        if (file.empty())
            continue;
        container.textureHandles[i] = LoadModelTexture(model_->Folder(), file.c_str());
        // The name has served its purpose once the handle is stored; the material keeps an empty
        // string from here on.
        file.clear();
    }
}

gpu::Result CAllocateHierarchy::CreateMeshContainer(const char* name, const dx::MeshData& meshData,
    const dx::XMaterial* materials, uint32_t materialCount, const uint32_t* adjacency,
    const std::shared_ptr<dx::SkinInfo>& skinInfo, dx::MeshContainer** out)
{
    *out = nullptr;
    if (meshData.type != dx::MeshDataType::Mesh || !meshData.mesh || meshData.mesh->GetFVF() == 0)
        return gpu::kFail;
    auto* container = new ModelMeshContainer();
    if (name)
        container->name = name;
    container->meshData.mesh = MeshWithNormals(meshData.mesh);
    if (!container->meshData.mesh) {
        // Goes through the destroy method rather than a bare delete, so that every failure path
        // cleans up alike; no textures are loaded yet at this point.
        DestroyMeshContainer(container);
        return gpu::kFail;
    }
    const dx::Mesh& mesh = *container->meshData.mesh;
    // Three neighbour entries per face: 12 faces copy 36 values. Widening to size_t first keeps
    // the product from wrapping at 32 bits.
    if (adjacency)
        container->adjacency.assign(adjacency, adjacency + 3 * size_t { mesh.GetNumFaces() });
    if (materialCount > 0)
        container->materials.assign(materials, materials + materialCount);
    else
        container->materials.push_back(GreyDefaultMaterial());
    LoadTextures(*container);

    gpu::Result result = gpu::kOk;
    if (skinInfo) {
        container->skinInfo = skinInfo;
        // Source mesh, skin info and bone offsets are all set before GenerateSkinnedMesh receives
        // the container. Offsets are pushed in bone order, so entry b belongs to bone b.
        container->sourceMesh = container->meshData.mesh;
        for (uint32_t b = 0; b < skinInfo->GetNumBones(); ++b)
            container->boneOffsets.push_back(*skinInfo->GetBoneOffsetMatrix(b));
        result = model_->GenerateSkinnedMesh(model_->device, container);
    } else {
        container->gpuMesh = dx::MeshGpu::Create(model_->device, mesh);
    }
    if (gpu::Failed(result)) {
        DestroyMeshContainer(container);
        return result;
    }
    *out = container;
    return gpu::kOk;
}

gpu::Result CAllocateHierarchy::DestroyFrame(dx::Frame* frame)
{
    delete frame;
    return gpu::kOk;
}

gpu::Result CAllocateHierarchy::DestroyMeshContainer(dx::MeshContainer* container)
{
    // The cast is valid only for containers made by CreateMeshContainer. Handles are released
    // before the delete because the list holding them goes with the container.
    auto* c = static_cast<ModelMeshContainer*>(container);
    for (TextureHandle* handle : c->textureHandles)
        ReleaseModelTexture(handle);
    delete c;
    return gpu::kOk;
}
