/*
 * Places a model instance in the world and keeps what surrounds it in step. AttachModel builds the
 * instance and copies its bounds to the object, its spheres and its box. Update then runs once per
 * frame, and Draw only forwards to the instance. Update moves the spheres, lay, locus and box only
 * while their registration pointer points to themselves.
 */
#include "graphics/xmodel.h"

#include "graphics/camera.h"
#include "graphics/matrix_helpers.h"
#include "graphics/mesh_object.h"
#include "graphics/object_matrices.h"

cXmodel::cXmodel() = default;

cXmodel::~cXmodel()
{
    if (registration == this) {
        instance.reset();
        GetOrderingTable().Remove(this);
    }
}

int cXmodel::AttachModel(gpu::Device* attachDevice, cModelData* model)
{
    instance = std::make_unique<cModelInstance>();
    instance->AttachData(model);
    gpu::SafeRelease(mesh);
    if (model && model->wholeMesh)
        mesh = new MeshObject(model->wholeMesh);
    const dx::Vec3& c = instance->boundingCentre;
    dx::Vec4 centrePoint { c.x, c.y, c.z, 1.0f };
    centre = centrePoint;
    height = instance->boundingRadius;
    for (cSphere& s : spheres) {
        s.centre = centrePoint;
        s.height = instance->boundingRadius;
    }
    obb.centre = centrePoint;
    GetOrderingTable().Register(this, registration, flags);
    device = attachDevice;
    return 0;
}

gpu::Result cXmodel::Update(gpu::Device* updateDevice)
{
    if (!updateDevice)
        return gpu::kFail;
    // The world matrix comes first because Advance takes it along with the time step.
    UpdateWorldMatrix();
    if (instance)
        instance->Advance(kModelTimeStep, world);
    UpdateLay();
    if (locus.registration == &locus)
        locus.position = position;
    UpdateObb();
    float alpha = instance ? instance->colour.w : 1.0f;
    // mapFlag wins over the rest. Without it, sortedFlag or an alpha below 1 selects list 2, so an
    // alpha of 0.5 gives 2 and an opaque, unsorted object gives 0.
    drawListKind = mapFlag ? 1 : (sortedFlag || alpha < 1.0f) ? 2 : 0;
    cameraDistance = Distance3(GetCameras()[1].position, position);
    return 0;
}

void cXmodel::UpdateWorldMatrix()
{
    // The centre is lifted by height, which AttachModel took from the bounding radius: position.y
    // 2 with radius 3 gives a centre at 5.
    centre = { position.x, position.y + height, position.z, 1.0f };
    world = work2 * MakeRotationMatrix(rotation) * dx::MatrixScaling(scale.x, scale.y, scale.z)
        * dx::MatrixTranslation(position.x, position.y, position.z);
    UpdateHitSpheres();
}

void cXmodel::Draw()
{
    if (!(flags & kDrawnFlag) || !instance)
        return;
    if (instance->frameRoot)
        instance->DrawSkinned(device, skinnedEffect);
    else
        instance->DrawStatic(device);
}

// False without an instance, so callers may index motions directly once this holds.
bool cXmodel::HasMotion(int index) const
{
    return instance && index >= 0 && static_cast<size_t>(index) < instance->motions.size();
}

void cXmodel::SetMotion(int index, float duration)
{
    if (!instance)
        return;
    instance->SetMotionSpeed(static_cast<unsigned>(index), duration);
    instance->ChangeMotion(static_cast<unsigned>(index));
}

void cXmodel::SetMotionBlendTime(int index, float seconds)
{
    if (HasMotion(index))
        instance->motions[index].blendTime = seconds;
}

void cXmodel::SetMotionOneShot(int index, int)
{
    if (HasMotion(index))
        instance->motions[index].loop = 0;
}

void cXmodel::UpdateHitSpheres()
{
    for (cSphere& s : spheres) {
        if (s.registration != &s)
            continue;
        s.position = position;
        s.rotation = rotation;
        s.UpdateWorld();
    }
}

void cXmodel::UpdateLay()
{
    if (lay.registration != &lay)
        return;
    // The offset is added along the world axes and does not turn with the model; only the rotation
    // about y is passed on.
    lay.position
        = { position.x + lay.offset.x, position.y + lay.offset.y, position.z + lay.offset.z, position.w };
    lay.rotation.y = rotation.y;
    lay.UpdateWorldMatrix();
}

void cXmodel::UpdateObb()
{
    if (obb.registration != &obb)
        return;
    obb.position = position;
    obb.UpdateWorld();
    obb.cameraDistance = Distance3(GetCameras()[1].position, obb.position);
}
