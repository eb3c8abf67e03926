/*
 * Allocates, frees, searches and measures frame trees. A tree hangs together through raw sibling,
 * firstChild and next pointers, so the holder of the root has to give it back through
 * FrameDestroy, with an allocator whose destroy methods match the way its objects were made. The
 * walks loop over siblings and recurse into children, and a null frame ends them.
 */
#include "platform/d3dx/xfile_frame.h"

#include <cstring>

namespace dx {

namespace {

void CollectPoints(const Frame* frame, const Matrix& parent, std::vector<Vec3>* points)
{
    for (; frame; frame = frame->sibling) {
        // The frame's own matrix stands on the left, so it acts on a point before its parent's
        // does.
        Matrix combined = frame->transformationMatrix * parent;
        for (const MeshContainer* c = frame->meshContainer; c; c = c->next) {
            const Mesh* mesh = c->meshData.mesh.get();
            for (uint32_t v = 0; mesh && v < mesh->GetNumVertices(); ++v)
                points->push_back(Vec3TransformCoord(mesh->Position(v), combined));
        }
        CollectPoints(frame->firstChild, combined, points);
    }
}

} // namespace

gpu::Result PlainAllocateHierarchy::CreateFrame(const char* name, Frame** out)
{
    auto* frame = new Frame;
    frame->name = name ? name : "";
    *out = frame;
    return gpu::kOk;
}

gpu::Result PlainAllocateHierarchy::CreateMeshContainer(const char* name, const MeshData& meshData,
    const XMaterial* materials, uint32_t materialCount, const uint32_t* adjacency,
    const std::shared_ptr<SkinInfo>& skinInfo, MeshContainer** out)
{
    if (!meshData.mesh)
        return gpu::kInvalidCall;
    auto* c = new MeshContainer;
    c->name = name ? name : "";
    c->meshData = meshData;
    if (materials)
        c->materials.assign(materials, materials + materialCount);
    // The array must hold three entries per face, one for each edge.
    if (adjacency)
        c->adjacency.assign(adjacency, adjacency + 3 * static_cast<size_t>(meshData.mesh->GetNumFaces()));
    c->skinInfo = skinInfo;
    *out = c;
    return gpu::kOk;
}

gpu::Result PlainAllocateHierarchy::DestroyFrame(Frame* frame)
{
    delete frame;
    return gpu::kOk;
}

gpu::Result PlainAllocateHierarchy::DestroyMeshContainer(MeshContainer* container)
{
    delete container;
    return gpu::kOk;
}

gpu::Result FrameDestroy(Frame* root, AllocateHierarchy* allocator)
{
    while (root) {
        // The link is read first because the frame may be gone after DestroyFrame; next is saved
        // below for the same reason.
        Frame* sibling = root->sibling;
        FrameDestroy(root->firstChild, allocator);
        for (MeshContainer* c = root->meshContainer; c;) {
            MeshContainer* next = c->next;
            allocator->DestroyMeshContainer(c);
            c = next;
        }
        allocator->DestroyFrame(root);
        root = sibling;
    }
    return gpu::kOk;
}

Frame* FrameFind(Frame* root, const char* name)
{
    for (Frame* f = root; f; f = f->sibling) {
        // Unnamed frames hold an empty name and are passed over, so a search for an empty name
        // finds nothing.
        if (!f->name.empty() && name && f->name == name)
            return f;
        if (Frame* found = FrameFind(f->firstChild, name))
            return found;
    }
    return nullptr;
}

gpu::Result FrameCalculateBoundingSphere(const Frame* root, Vec3* centre, float* radius)
{
    std::vector<Vec3> points;
    CollectPoints(root, Matrix::Identity(), &points);
    *centre = {};
    *radius = 0.0f;
    if (points.empty())
        return gpu::kOk;
    // Summed in double, since adding up many floats would lose low digits.
    double sum[3] = { 0, 0, 0 };
    for (const Vec3& p : points) {
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    double n = static_cast<double>(points.size());
    *centre
        = { static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n) };
    // The distances need the finished centre, hence a second pass. Points at x = 0, 0 and 3 give
    // centre 1 and radius 2, although a sphere of radius 1.5 could hold them.
    for (const Vec3& p : points)
        *radius = std::max(*radius, Vec3Length(p - *centre));
    return gpu::kOk;
}

} // namespace dx
