#pragma once

#include "platform/d3dx/mesh.h"
#include "platform/gpu/device.h"

#include <memory>

namespace dx {

// The device copy of a CPU mesh: its vertices, indices and vertex declaration in device
// objects, and the subset draw. The buffers are made in the managed pool, which a device
// reset keeps, so an upload lasts as long as the mesh's owner.
class MeshGpu {
public:
    // Null without a device, for an empty mesh, or when the device refuses a buffer.
    static std::unique_ptr<MeshGpu> Create(gpu::Device* device, const Mesh& mesh);
    ~MeshGpu();
    MeshGpu(const MeshGpu&) = delete;
    MeshGpu& operator=(const MeshGpu&) = delete;

    // Draws every face of that attribute id as a triangle list with the device's current
    // state (program, textures, render states). kOk when no face has the id.
    gpu::Result DrawSubset(uint32_t attribId);

    gpu::Device* device() const { return device_; }

private:
    MeshGpu(gpu::Device* device, const Mesh& mesh);
    bool Upload(const Mesh& mesh);

    gpu::Device* device_;
    std::vector<AttributeRange> table_;
    uint32_t stride_ = 0;
    gpu::Buffer* vertices_ = nullptr;
    gpu::Buffer* indices_ = nullptr;
    gpu::VertexDeclaration* declaration_ = nullptr;
};

} // namespace dx
