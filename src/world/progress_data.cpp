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

SavedCamera SaveCamera(const Camera& camera)
{
    SavedCamera saved;
    saved.position = camera.position;
    saved.rotation = camera.rotation;
    saved.rotationMatrix = camera.rotationMatrix;
    saved.eye = camera.eye;
    saved.lookAt = camera.lookAt;
    saved.up = camera.up;
    saved.view = camera.view;
    saved.projection = camera.projection;
    saved.farPlane = camera.farPlane;
    return saved;
}

void RestoreCamera(const SavedCamera& saved, Camera& camera)
{
    camera.position = saved.position;
    camera.rotation = saved.rotation;
    camera.rotationMatrix = saved.rotationMatrix;
    camera.eye = saved.eye;
    camera.lookAt = saved.lookAt;
    camera.up = saved.up;
    camera.view = saved.view;
    camera.projection = saved.projection;
    camera.farPlane = saved.farPlane;
}
