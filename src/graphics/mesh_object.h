#pragma once

#include "platform/d3dx/mesh.h"
#include "platform/gpu/ref_counted.h"

#include <memory>
#include <utility>

// What the mesh field of a 3D object holds: a reference-counted handle on a mesh. A model
// puts its whole-file mesh here for ray hits and box sizing; a collision volume its debug
// mesh.
class MeshObject : public gpu::RefCounted {
public:
    explicit MeshObject(std::shared_ptr<dx::Mesh> mesh)
        : mesh_(std::move(mesh))
    {
    }

    const std::shared_ptr<dx::Mesh>& mesh() const { return mesh_; }

    // The mesh behind an object's mesh field; null when the field is empty or holds
    // something else.
    static const dx::Mesh* Of(const gpu::RefCounted* field)
    {
        const auto* object = dynamic_cast<const MeshObject*>(field);
        return object ? object->mesh_.get() : nullptr;
    }

private:
    std::shared_ptr<dx::Mesh> mesh_;
};
