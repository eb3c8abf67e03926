#pragma once

#include "platform/d3dx/animation_controller.h"
#include "platform/d3dx/mesh.h"
#include "platform/d3dx/mesh_builder.h"
#include "platform/d3dx/xfile_document.h"
#include "platform/d3dx/xfile_frame.h"
#include "platform/gpu/types.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace dx {

// Loaders of text X files held in memory. sourceName only labels the message printed on
// stderr when a file is rejected (bad header, malformed text, a count or index out of range).

// The frame tree of a file, built through the allocator in file order (a frame, its meshes,
// then its child frames; top-level frames are siblings of the root). Each mesh's materials go
// to CreateMeshContainer as the file gives them (none without a material list). The
// controller is null when the file has no animation set; its sets keep file order and are
// bound by name to the frames (the first frame of a name in search order). On any failure
// the frames built so far are destroyed and *root stays null.
gpu::Result LoadMeshHierarchyFromXInMemory(const void* data, size_t size, uint32_t options,
    AllocateHierarchy* allocator, Frame** root, std::unique_ptr<AnimationController>* controller,
    const char* sourceName = nullptr);

// Every mesh of the file in one: each carried by its frame's accumulated matrices (normals
// renormalised), in the union of their vertex formats, with the materials of all meshes in
// file order and each face's attribute id offset to match. A mesh without a material list
// adds one grey material (diffuse and specular (0.5, 0.5, 0.5, 0)).
gpu::Result LoadMeshFromXInMemory(const void* data, size_t size, uint32_t options,
    std::shared_ptr<Mesh>* mesh, std::vector<XMaterial>* materials, const char* sourceName = nullptr);

// The same two loads from a file parsed once, for a user that needs both: ParseXInMemory
// rejects the file as the loaders above do; the builders then take the parsed document.
gpu::Result ParseXInMemory(
    const void* data, size_t size, xfile::Document* document, const char* sourceName = nullptr);
gpu::Result BuildMeshHierarchy(const xfile::Document& document, uint32_t options,
    AllocateHierarchy* allocator, Frame** root, std::unique_ptr<AnimationController>* controller,
    const char* sourceName = nullptr);
gpu::Result BuildWholeMesh(const xfile::Document& document, uint32_t options, std::shared_ptr<Mesh>* mesh,
    std::vector<XMaterial>* materials, const char* sourceName = nullptr);

XMaterial DefaultGreyMaterial();

} // namespace dx
