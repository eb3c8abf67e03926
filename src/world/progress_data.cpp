#include "world/progress_data.h"

#include "graphics/camera.h"

#include <algorithm>
#include <cstring>

void WriteImage(const PlayerStatus& status, std::span<std::uint8_t, kPlayerStatusBytes> out)
{
    std::memcpy(out.data(), &status, kPlayerStatusBytes);
}

void ReadImage(std::span<const std::uint8_t, kPlayerStatusBytes> in, PlayerStatus& status)
{
    std::memcpy(&status, in.data(), kPlayerStatusBytes);
}

void WriteImage(const ProgressData& data, std::span<std::uint8_t, kProgressDataBytes> out)
{
    std::memcpy(out.data(), &data, kProgressDataBytes);
}

void ReadImage(std::span<const std::uint8_t, kProgressDataBytes> in, ProgressData& data)
{
    std::memcpy(&data, in.data(), kProgressDataBytes);
    for (SavedCamera& camera : data.cameras) {
        std::ranges::fill(camera.gapAfterUp, 0);
        std::ranges::fill(camera.gapAfterFarPlane, 0);
    }
    std::ranges::fill(data.reservedTail, 0);
}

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
