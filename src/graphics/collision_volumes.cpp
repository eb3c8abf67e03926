/*
 * Builds the sphere, box and segment volumes and computes the world data that hit tests read. Each
 * Create sets up the material and registers the volume in the ordering table; the owner then
 * updates position or matrices and calls the update method. A non-null registration marks a volume
 * as created and makes another Create fail.
 */
#include "graphics/collision_volumes.h"

#include "graphics/camera.h"
#include "graphics/matrix_helpers.h"
#include "graphics/mesh_object.h"
#include "graphics/object_matrices.h"
#include "platform/d3dx/mesh_shapes.h"

#include <cmath>

namespace {

constexpr uint32_t kSphereSlices = 24;
constexpr uint32_t kSphereStacks = 24;

dx::Vec4 Point(const dx::Vec3& v)
{
    return { v.x, v.y, v.z, 1.0f };
}
dx::Vec3 Xyz(const dx::Vec4& v)
{
    return { v.x, v.y, v.z };
}

// The mesh field's value for a mesh; null for none.
gpu::RefCounted* HoldMesh(std::shared_ptr<dx::Mesh> mesh)
{
    // Wraps the shared mesh in a new reference-counted object that the mesh field then owns. Null
    // stays null, so a missing mesh can be tested for directly.
    return mesh ? new MeshObject(std::move(mesh)) : nullptr;
}

} // namespace

cCollisionVolume::~cCollisionVolume()
{
    // A volume that was never registered still has a null registration and skips the removal.
    if (registration == this)
        GetOrderingTable().Remove(this);
}

void cCollisionVolume::Register(gpu::Device* createDevice)
{
    GetOrderingTable().Register(this, registration, flags);
    device = createDevice;
}

void cCollisionVolume::SetTranslucentMaterial()
{
    material.diffuse = { 1, 1, 1, 0.3f };
    material.ambient = { 1, 1, 1, 0.3f };
    // Specular and emissive keep the alpha they already had; only their colours are replaced.
    material.specular = { 1, 1, 1, material.specular.a };
    material.emissive = { 0.1f, 0.1f, 0.1f, material.emissive.a };
    material.power = 120.0f;
}

gpu::Result cSphere::Create(float radius, gpu::Device* createDevice)
{
    // Both are tested because a sphere may be registered without a mesh, when its radius made no
    // solid.
    if (mesh || registration)
        return gpu::kFail;
    // The mesh is for debugging only: a radius that makes no solid leaves the sphere
    // without one, a volume all the same.
    mesh = HoldMesh(dx::CreateSphere(radius, kSphereSlices, kSphereStacks));
    height = radius;
    SetTranslucentMaterial();
    drawListKind = 2;
    Register(createDevice);
    return gpu::kOk;
}

void cSphere::UpdateWorld()
{
    // The leftmost matrix applies first, so the centre offset turns with the rotation around the
    // position. Centre (0, 0, 1), position (10, 0, 0) and a half-turn yaw put the middle at (10,
    // 0, -1).
    world = dx::MatrixTranslation(centre.x, centre.y, centre.z) * MakeRotationMatrix(rotation)
        * dx::MatrixTranslation(position.x, position.y, position.z);
    cameraDistance = Distance3(GetCameras()[1].position, position);
}

gpu::Result cObb::Create(gpu::Device* createDevice, const cBase& owner)
{
    if (mesh || registration)
        return gpu::kFail;
    // The result is held back, not returned at once, so that a box whose fit failed is still set
    // up and registered.
    const gpu::Result fitted = CreateBoxMesh(owner);
    SetTranslucentMaterial();
    drawListKind = 2;
    Register(createDevice);
    return fitted;
}

gpu::Result cObb::CreateBoxMesh(const cBase& owner)
{
    const dx::Mesh* source = MeshObject::Of(owner.mesh);
    if (!source)
        return gpu::kFail;
    dx::Vec3 lo, hi;
    if (!dx::ComputeBoundingBox(
            source->VertexData(), source->GetNumVertices(), dx::FvfVertexSize(source->GetFVF()), &lo, &hi))
        return gpu::kFail;
    box.maximum = Point(hi);
    box.minimum = Point(lo);
    // Corners (-1, 0, -2) and (1, 4, 2) give a 2 x 4 x 4 box, with half extents (1, 2, 2) below.
    auto boxMesh = dx::CreateBox(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z));
    if (!boxMesh)
        return gpu::kFail;
    // The old mesh is released only once its replacement exists, so a failed refit keeps it.
    gpu::SafeRelease(mesh);
    mesh = HoldMesh(std::move(boxMesh));
    box.halfExtents = { (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, 0.0f };
    return gpu::kOk;
}

void cObb::UpdateWorld()
{
    world = dx::MatrixTranslation(offset.x + centre.x, offset.y + centre.y, offset.z + 2 * centre.z) * work2;
    worldCentre = Point(dx::Vec3TransformCoord({ 1, 1, 1 }, world));
    // Transforming as a normal leaves out the translation, and normalising removes any scale in
    // the matrix, so the axes come out as unit directions.
    worldAxisX = Point(dx::Vec3Normalize(dx::Vec3TransformNormal(Xyz(box.axisX), world)));
    worldAxisY = Point(dx::Vec3Normalize(dx::Vec3TransformNormal(Xyz(box.axisY), world)));
    worldAxisZ = Point(dx::Vec3Normalize(dx::Vec3TransformNormal(Xyz(box.axisZ), world)));
}

gpu::Result cLay::Create(gpu::Device* createDevice)
{
    // Checks the registration alone, since this Create makes no mesh.
    if (registration)
        return gpu::kFail;
    material = {};
    material.diffuse = { 255, 255, 255, 255 };
    material.ambient = { 255, 255, 255, 255 };
    Register(createDevice);
    return gpu::kOk;
}

void cLay::UpdateWorldMatrix()
{
    // Scaling follows the rotation, so it stretches along the fixed axes, not the segment's own
    // turned ones; swapping the two changes the result for uneven scales.
    world = MakeRotationMatrix(rotation) * dx::MatrixScaling(scale.x, scale.y, scale.z)
        * dx::MatrixTranslation(position.x, position.y, position.z);
}
