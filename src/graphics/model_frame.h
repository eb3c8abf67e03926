#pragma once

#include "graphics/texture_handle.h"
#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh_gpu.h"
#include "platform/d3dx/skin_info.h"
#include "platform/d3dx/xfile_frame.h"

#include <cstdint>
#include <memory>
#include <vector>

// One frame of a model's hierarchy: the loaded frame, the combined matrix of the pose last
// computed over it and its id (0, 1, 2, ... in order of creation, unique within the model).
struct ModelFrame : dx::Frame {
    alignas(16) dx::Matrix combined = dx::Matrix::Identity();
    int32_t frameId = 0;
};

// One mesh of a frame, with what its draw needs: the device copy of the mesh, and for a
// skinned mesh the indexed blended form, the bone offsets and the bones' frame ids.
struct ModelMeshContainer : dx::MeshContainer {
    // Textures are read through the handles at every draw, so a texture rebuilt after a
    // device reset is the one drawn. Null where the material has no texture.
    std::vector<TextureHandle*> textureHandles;
    std::shared_ptr<dx::Mesh> sourceMesh;
    std::unique_ptr<dx::MeshGpu> gpuMesh;
    uint32_t attributeGroupCount = 0;
    uint32_t influenceCount = 0;
    std::vector<dx::BoneCombination> boneCombinations;
    std::vector<dx::Matrix> boneOffsets;
    uint32_t paletteSize = 0;
    // Frame id of each bone's frame; -1 until linked.
    std::vector<int32_t> boneFrameIds;
    // False while a bone of the skin has no frame: such a mesh is not drawn.
    bool bonesLinked = false;
};

// A named frame of a model and, in an instance's map, the slot of its pose in that instance's
// palette (null in the model's own map).
struct FrameMatrixEntry {
    ModelFrame* frame = nullptr;
    dx::Matrix* matrix = nullptr;
    dx::Matrix local = dx::Matrix::Identity();
};

// Visits a frame, its siblings, then their children, in the order of a walk that handles a
// frame, then recurses into its sibling, then into its first child: siblings are handled
// first, the children of the last sibling next, the first frame's children last. Siblings are
// walked in a loop, so only nesting uses the stack.
template <typename Visit> void VisitFramesSiblingsFirst(dx::Frame* frame, Visit&& visit)
{
    std::vector<dx::Frame*> chain;
    for (dx::Frame* f = frame; f; f = f->sibling) {
        visit(f);
        chain.push_back(f);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->firstChild)
            VisitFramesSiblingsFirst((*it)->firstChild, visit);
}
