/*
 * Copies a CPU mesh into device buffers once, then draws it one attribute id at a time. Create
 * hands out an object only after Upload has made and filled everything, so a draw never meets a
 * half-built one. The attribute table and stride are copied too, so draws do not follow later
 * changes to the mesh.
 */
#include "platform/d3dx/mesh_gpu.h"

#include <cstring>

namespace dx {

namespace {

bool Fill(gpu::Buffer* buffer, const void* bytes, uint32_t size)
{
    void* out = nullptr;
    if (gpu::Failed(buffer->Lock(0, size, &out, 0)) || !out)
        return false;
    std::memcpy(out, bytes, size);
    return !gpu::Failed(buffer->Unlock());
}

} // namespace

std::unique_ptr<MeshGpu> MeshGpu::Create(gpu::Device* device, const Mesh& mesh)
{
    if (!device || mesh.GetNumVertices() == 0 || mesh.GetNumFaces() == 0)
        return nullptr;
    std::unique_ptr<MeshGpu> out(new MeshGpu(device, mesh));
    // On failure the unique_ptr runs the destructor, which releases the objects made before the
    // failing step.
    if (!out->Upload(mesh))
        return nullptr;
    return out;
}

MeshGpu::MeshGpu(gpu::Device* device, const Mesh& mesh)
    : device_(device)
    , table_(mesh.GetAttributeTable())
    , stride_(mesh.GetNumBytesPerVertex())
{
}

MeshGpu::~MeshGpu()
{
    gpu::SafeRelease(vertices_);
    gpu::SafeRelease(indices_);
    gpu::SafeRelease(declaration_);
}

bool MeshGpu::Upload(const Mesh& mesh)
{
    uint32_t vertexBytes = mesh.GetNumVertices() * stride_;
    uint32_t indexBytes = mesh.GetNumFaces() * 3 * sizeof(uint16_t);
    const std::vector<gpu::VertexElement>& elements = mesh.GetDeclaration();
    if (gpu::Failed(
            device_->CreateVertexBuffer(vertexBytes, gpu::kUsageWriteOnly, 0, gpu::Pool::Managed, &vertices_))
        || gpu::Failed(device_->CreateIndexBuffer(
            indexBytes, gpu::kUsageWriteOnly, false, gpu::Pool::Managed, &indices_))
        || gpu::Failed(device_->CreateVertexDeclaration(elements.data(), elements.size(), &declaration_)))
        return false;
    return Fill(vertices_, mesh.VertexData(), vertexBytes) && Fill(indices_, mesh.IndexData(), indexBytes);
}

gpu::Result MeshGpu::DrawSubset(uint32_t attribId)
{
    gpu::Result result = gpu::kOk;
    // The buffers are bound at the first matching range, so an id without faces leaves the device
    // state untouched.
    bool bound = false;
    for (const AttributeRange& r : table_) {
        if (r.attribId != attribId || r.faceCount == 0)
            continue;
        if (!bound) {
            device_->SetVertexDeclaration(declaration_);
            device_->SetStreamSource(0, vertices_, 0, stride_);
            device_->SetIndices(indices_);
            bound = true;
        }
        // Ranges count faces but the draw wants a first index: a range starting at face 4 begins
        // at index 12.
        gpu::Result r2 = device_->DrawIndexedPrimitive(
            gpu::PrimitiveType::TriangleList, 0, r.vertexStart, r.vertexCount, r.faceStart * 3, r.faceCount);
        // A failed range does not stop the later ones; the last failure is what the caller gets.
        if (gpu::Failed(r2))
            result = r2;
    }
    return result;
}

} // namespace dx
