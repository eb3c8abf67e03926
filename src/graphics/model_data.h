#pragma once

#include "graphics/model_frame.h"
#include "graphics/texture_handle.h"
#include "platform/d3dx/animation_controller.h"
#include "platform/d3dx/mesh.h"
#include "platform/d3dx/mesh_gpu.h"
#include "platform/gpu/device.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kModelFolderSize = 260;
inline constexpr uint32_t kMaxPaletteSize = 26;

// One loaded X file, shared by every object that shows it: a skinned model (a frame
// hierarchy with its mesh containers and animation controller) or a static model (one mesh
// and a texture per material). Both keep the file once more as one mesh (the whole-file
// mesh), which static models draw and every attached object uses for rays and boxes.
class cModelData {
public:
    cModelData();
    ~cModelData();
    cModelData(const cModelData&) = delete;
    cModelData& operator=(const cModelData&) = delete;

    // Every pointer null, counts 0, skinning method 4.
    void Reset();
    // The skinned load. A failure of the hierarchy load is returned and leaves the model
    // without a frame root (drawn like an empty static model); so is a failure to read the
    // whole-file mesh, which leaves the hierarchy in place.
    gpu::Result Load(gpu::Device* device, const char* name);
    gpu::Result LoadStaticMesh(gpu::Device* device, const char* name);
    // The model's entry of that frame name, null when absent.
    FrameMatrixEntry* FindFrame(const char* name);
    // Releases everything loaded; the model can be loaded again.
    void Release();

    gpu::Result GenerateSkinnedMesh(gpu::Device* device, ModelMeshContainer* container);
    // Links the bones of every skinned container in the tree to their frames. Each container
    // is linked on its own; the first failure is returned after all were tried.
    gpu::Result SetupBoneMatrixPointers(dx::Frame* frame);
    gpu::Result SetupBoneMatrixPointersOnMesh(ModelMeshContainer* container);
    void BuildFrameNameMap(dx::Frame* frame);

    // The next frame id (the frame count once loaded).
    int32_t TakeFrameId() { return frameCount++; }
    const char* Folder() const { return folder; }

    // The device the model was loaded on; its meshes are uploaded there.
    gpu::Device* device = nullptr;
    std::unique_ptr<dx::AnimationController> controller;
    // The largest bone count of the skinned containers: each instance's work buffer size.
    uint32_t workBufferCapacity = 0;
    ModelFrame* frameRoot = nullptr;
    std::shared_ptr<dx::Mesh> wholeMesh;
    std::unique_ptr<dx::MeshGpu> wholeMeshGpu;
    uint32_t materialCount = 0;
    std::vector<TextureHandle*> textureHandles;
    int32_t frameCount = 0;
    char folder[kModelFolderSize] = {};
    std::map<std::string, FrameMatrixEntry> frameNames;
    // The sphere around the hierarchy in the file's pose, taken once right after loading.
    dx::Vec3 bindCentre;
    float bindRadius = 0.0f;

private:
    void SetFolder(const char* name);
};

// Folder part of a file name: everything up to and including its last "/" that is a
// single-byte character; empty without one.
void ModelFolderOf(const char* name, char (&folder)[kModelFolderSize]);

// The texture of a material: the handle of folder + file from the texture manager, its use
// count raised. Null when it cannot be loaded or the path does not fit a handle's name.
TextureHandle* LoadModelTexture(const char* folder, const char* file);

// Lowers the use count of the handle's texture slot and releases the handle when no one
// else uses it. Nothing for a null handle.
void ReleaseModelTexture(TextureHandle* handle);

inline constexpr int kModelNameSize = 256;

struct ModelListEntry {
    std::unique_ptr<cModelData> model;
    char name[kModelNameSize] = {};
    int32_t reserved = 0;
};

// The field's model cache, in order of addition.
class ModelList {
public:
    // Appends an entry and loads its model (skinned when the flag is 1, else static); the
    // entry stays when loading fails. A name too long for the entry is refused (kFail, no
    // entry).
    gpu::Result AddModel(gpu::Device* device, const char* name, int skinned);
    // Releases every model, first entry first; the list ends empty.
    void Clear();
    size_t size() const { return entries_.size(); }
    ModelListEntry& at(size_t i) { return entries_[i]; }

private:
    std::vector<ModelListEntry> entries_;
};
