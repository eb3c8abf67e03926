#include "world/progress_data.h"

#include "graphics/camera.h"

namespace {

// The fields a camera record and a saved camera share, in their order.
template <class From, class To> void CopyCameraFields(const From& from, To& to)
{
    to.position = from.position;
    to.rotation = from.rotation;
    to.rotationMatrix = from.rotationMatrix;
    to.eye = from.eye;
    to.lookAt = from.lookAt;
    to.up = from.up;
    to.view = from.view;
    to.projection = from.projection;
    to.farPlane = from.farPlane;
}

} // namespace

SavedCamera SaveCamera(const Camera& camera)
{
    SavedCamera saved;
    CopyCameraFields(camera, saved);
    return saved;
}

void RestoreCamera(const SavedCamera& saved, Camera& camera)
{
    CopyCameraFields(saved, camera);
}
