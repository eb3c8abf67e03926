/*
 * Loads a model in one of two forms and owns what it is made of. Load builds a frame hierarchy
 * with skinned meshes, links bones to frames and indexes the frames by name; LoadStaticMesh keeps
 * one mesh with a texture per material. Both leave a bounding sphere and the whole-file mesh.
 * Release frees everything and ends in Reset, which by itself only forgets the frames and texture
 * handles. ModelList picks the form and owns the models.
 */
#include "graphics/model_data.h"

#include "core/archive.h"
#include "core/text_utils.h"
#include "graphics/allocate_hierarchy.h"
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"
#include "platform/d3dx/xfile_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The sphere of a mesh's vertices as the frames' bounding sphere takes it: centre the mean
// of the vertices, radius the farthest one's distance.
void MeshBoundingSphere(const dx::Mesh& mesh, dx::Vec3* centre, float* radius)
{
    *centre = {};
    *radius = 0.0f;
    uint32_t n = mesh.GetNumVertices();
    // A mesh without vertices keeps the zero centre and radius, and the division below is avoided.
    if (n == 0)
        return;
    dx::Vec3 sum;
    for (uint32_t i = 0; i < n; ++i)
        sum = sum + mesh.Position(i);
    *centre = sum * (1.0f / static_cast<float>(n));
    // Not the smallest sphere: vertices at x = 0, 0 and 3 give centre 1 and radius 2, where 1.5
    // would do.
    for (uint32_t i = 0; i < n; ++i)
        *radius = std::max(*radius, dx::Vec3Length(mesh.Position(i) - *centre));
}

} // namespace

void ModelFolderOf(const char* name, char (&folder)[kModelFolderSize])
{
    folder[0] = '\0';
    if (!name)
        return;
    // The length runs up to the file name, so "model/a.x" gives "model/" with its separator, which
    // LoadModelTexture needs because it joins folder and file directly.
    size_t length = static_cast<size_t>(GetFileNamePart(name) - name);
    // A folder that leaves no room for the terminator is dropped whole, not cut, since a cut path
    // would name another place.
    if (length >= kModelFolderSize)
        length = 0;
    std::memcpy(folder, name, length);
    folder[length] = '\0';
}

TextureHandle* LoadModelTexture(const char* folder, const char* file)
{
    std::string path = std::string(folder) + file;
    // The handle's name array must also hold the terminator, so a path of exactly its size is
    // refused too.
    if (path.size() >= sizeof(TextureHandle::name)) {
        std::fprintf(stderr, "model texture %s: the name is too long for a texture handle\n", path.c_str());
        return nullptr;
    }
    TextureHandle* handle = GetTextureManager().Load(path.c_str());
    AddTextureRef(handle);
    return handle;
}

// Undoes LoadModelTexture. The slot's use count is lowered first, because the handle may no longer
// be readable once its reference is gone.
void ReleaseModelTexture(TextureHandle* handle)
{
    if (!handle)
        return;
    if (handle->slot >= 0 && handle->slot < kTextureSlotCount)
        g_graphicsManager.textureSlots[handle->slot].useCount -= 1;
    ReleaseTextureHandle(handle);
}

cModelData::cModelData()
{
    Reset();
}

cModelData::~cModelData()
{
    Release();
}

// Sets the members to empty without freeing the frames or dropping texture references, so on a
// loaded model it may only run at the end of Release.
void cModelData::Reset()
{
    device = nullptr;
    controller.reset();
    workBufferCapacity = 0;
    frameRoot = nullptr;
    wholeMesh.reset();
    wholeMeshGpu.reset();
    materialCount = 0;
    textureHandles.clear();
    frameCount = 0;
    folder[0] = '\0';
    bindCentre = {};
    bindRadius = 0.0f;
}

void cModelData::SetFolder(const char* name)
{
    ModelFolderOf(name, folder);
}

// The hierarchy and the whole-file mesh are built from one parse of the file.
gpu::Result cModelData::Load(gpu::Device* loadDevice, const char* name)
{
    device = loadDevice;
    SetFolder(name);
    ArchiveFile file;
    if (!ReadModelFile(name, file))
        return gpu::kFail;
    dx::xfile::Document document;
    gpu::Result r = dx::ParseXInMemory(file.data.get(), static_cast<size_t>(file.size), &document, name);
    if (gpu::Failed(r))
        return r;
    CAllocateHierarchy allocator(this);
    dx::Frame* root = nullptr;
    r = dx::BuildMeshHierarchy(document, dx::kMeshManaged, &allocator, &root, &controller, name);
    if (gpu::Failed(r))
        return r;
    // Must be set before the bones are linked, because their frames are searched for from
    // frameRoot.
    frameRoot = static_cast<ModelFrame*>(root);
    // The result is not checked: a mesh with a missing bone stays unlinked and the rest of the
    // model still loads.
    SetupBoneMatrixPointers(frameRoot);
    BuildFrameNameMap(frameRoot);
    dx::FrameCalculateBoundingSphere(frameRoot, &bindCentre, &bindRadius);
    // These materials are only needed for the call; the whole-file mesh of a hierarchy keeps no
    // textures here.
    std::vector<dx::XMaterial> materials;
    return dx::BuildWholeMesh(document, dx::kMeshManaged, &wholeMesh, &materials, name);
}

gpu::Result cModelData::LoadStaticMesh(gpu::Device* loadDevice, const char* name)
{
    device = loadDevice;
    std::vector<dx::XMaterial> materials;
    if (gpu::Failed(LoadMeshFromArchive(device, name, &wholeMesh, &materials)) || !wholeMesh) {
        wholeMesh.reset();
        return gpu::kFail;
    }
    SetFolder(name);
    materialCount = static_cast<uint32_t>(materials.size());
    // One entry per material, so a material's number is also its texture's index; a material
    // without a texture keeps null.
    textureHandles.assign(materialCount, nullptr);
    for (uint32_t i = 0; i < materialCount; ++i)
        if (!materials[i].textureFilename.empty())
            textureHandles[i] = LoadModelTexture(folder, materials[i].textureFilename.c_str());
    wholeMeshGpu = dx::MeshGpu::Create(device, *wholeMesh);
    MeshBoundingSphere(*wholeMesh, &bindCentre, &bindRadius);
    return gpu::kOk;
}

// The result points into frameNames and is valid until Release clears that map.
FrameMatrixEntry* cModelData::FindFrame(const char* name)
{
    if (!name)
        return nullptr;
    auto it = frameNames.find(name);
    return it == frameNames.end() ? nullptr : &it->second;
}

void cModelData::Release()
{
    if (frameRoot) {
        // The frames are handed back through the same kind of allocator that Load built them with,
        // while this model's other members are still in place.
        CAllocateHierarchy allocator(this);
        dx::FrameDestroy(frameRoot, &allocator);
        controller.reset();
        frameRoot = nullptr;
    }
    for (TextureHandle* handle : textureHandles)
        ReleaseModelTexture(handle);
    textureHandles.clear();
    wholeMeshGpu.reset();
    wholeMesh.reset();
    // The entries point at the destroyed frames, and Reset does not clear this map.
    frameNames.clear();
    Reset();
}

// Makes the drawable mesh from sourceMesh, which is left as it is. The earlier result is dropped
// first, so after a failure the container has no mesh rather than an old one. A container without
// skin information is left alone and counts as success.
gpu::Result cModelData::GenerateSkinnedMesh(gpu::Device* meshDevice, ModelMeshContainer* container)
{
    if (!container->skinInfo)
        return gpu::kOk;
    container->meshData.mesh.reset();
    container->gpuMesh.reset();
    container->boneCombinations.clear();
    const dx::SkinInfo& skin = *container->skinInfo;
    // A skeleton with more bones than the palette holds is split into groups, each using at most
    // paletteSize matrices; the bone combinations say which bones a group uses.
    container->paletteSize = std::min(skin.GetNumBones(), kMaxPaletteSize);

    dx::SkinInfo::BlendedMesh blended;
    gpu::Result r = skin.ConvertToIndexedBlendedMesh(
        *container->sourceMesh, dx::kMeshManaged | dx::kMeshOptVertexCache, container->paletteSize, &blended);
    if (gpu::Failed(r))
        return r;
    container->influenceCount = blended.maxVertexInfluences;
    // Counted before the next line moves the list away.
    container->attributeGroupCount = static_cast<uint32_t>(blended.combinations.size());
    container->boneCombinations = std::move(blended.combinations);
    std::shared_ptr<dx::Mesh> mesh = blended.mesh;

    uint32_t fvf
        = (mesh->GetFVF() & dx::kFvfPositionMask) | gpu::kFvfNormal | gpu::kFvfTex1 | dx::kFvfLastBetaUByte4;
    // The position and blend-weight bits are kept, while the rest is forced to one normal, one
    // texture coordinate set and packed bone indices. If the clone fails, the mesh goes on in the
    // format it has.
    if (fvf != mesh->GetFVF())
        if (std::shared_ptr<dx::Mesh> clone = mesh->CloneMeshFVF(mesh->GetOptions(), fvf))
            mesh = clone;

    // The palette indices are read as a colour over the same bytes.
    std::vector<gpu::VertexElement> declaration = mesh->GetDeclaration();
    for (gpu::VertexElement& e : declaration)
        if (e.usage == gpu::DeclUsage::BlendIndices && e.usageIndex == 0)
            e.type = gpu::DeclType::Color;
    r = mesh->UpdateSemantics(declaration);
    if (gpu::Failed(r))
        return r;
    container->meshData.mesh = mesh;
    container->gpuMesh = dx::MeshGpu::Create(meshDevice, *mesh);
    // The largest bone count among the model's meshes: 20 and then 35 bones give 35, in either
    // order.
    workBufferCapacity = std::max(workBufferCapacity, skin.GetNumBones());
    return gpu::kOk;
}

gpu::Result cModelData::SetupBoneMatrixPointers(dx::Frame* frame)
{
    gpu::Result result = gpu::kOk;
    VisitFramesSiblingsFirst(frame, [&](dx::Frame* f) {
        for (dx::MeshContainer* c = f->meshContainer; c; c = c->next) {
            gpu::Result r = SetupBoneMatrixPointersOnMesh(static_cast<ModelMeshContainer*>(c));
            // The first failure is the one returned, but the remaining meshes are still linked.
            if (gpu::Failed(r) && !gpu::Failed(result))
                result = r;
        }
    });
    return result;
}

gpu::Result cModelData::SetupBoneMatrixPointersOnMesh(ModelMeshContainer* container)
{
    if (!container->skinInfo)
        return gpu::kOk;
    const dx::SkinInfo& skin = *container->skinInfo;
    container->boneFrameIds.assign(skin.GetNumBones(), -1);
    // Stays false until every bone has its frame. When one is missing, that entry and those after
    // it remain -1.
    container->bonesLinked = false;
    for (uint32_t b = 0; b < skin.GetNumBones(); ++b) {
        auto* frame = static_cast<ModelFrame*>(dx::FrameFind(frameRoot, skin.GetBoneName(b)));
        if (!frame) {
            std::fprintf(stderr, "model: bone %s has no frame; its mesh is not drawn\n", skin.GetBoneName(b));
            return gpu::kFail;
        }
        container->boneFrameIds[b] = frame->frameId;
    }
    container->bonesLinked = true;
    return gpu::kOk;
}

void cModelData::BuildFrameNameMap(dx::Frame* frame)
{
    if (!frame)
        return;
    VisitFramesSiblingsFirst(frame, [&](dx::Frame* f) {
        // Unnamed frames are left out, and of frames sharing a name the first one visited keeps
        // the entry.
        if (!f->name.empty())
            frameNames.try_emplace(f->name, FrameMatrixEntry { static_cast<ModelFrame*>(f), nullptr });
    });
}

gpu::Result ModelList::AddModel(gpu::Device* device, const char* name, int skinned)
{
    // The limit leaves room for the terminator, which the strcpy below depends on.
    if (!name || std::strlen(name) >= kModelNameSize) {
        std::fprintf(stderr, "model %s: the name is too long for the model list\n", name ? name : "(null)");
        return gpu::kFail;
    }
    // The entry joins the list before the file is read, so it is still there when the load fails.
    ModelListEntry& entry = entries_.emplace_back();
    std::strcpy(entry.name, name);
    entry.model = std::make_unique<cModelData>();
    // Only the value 1 loads a hierarchy; any other number loads a static mesh.
    return skinned == 1 ? entry.model->Load(device, name) : entry.model->LoadStaticMesh(device, name);
}

void ModelList::Clear()
{
    for (ModelListEntry& entry : entries_)
        entry.model.reset();
    entries_.clear();
}
