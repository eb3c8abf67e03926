#pragma once

#include "platform/d3dx/math.h"

#include <cstdint>

inline constexpr int kCameraCount = 50;

// A camera: the rig's position and rotation, the view built from eye, look-at and up, and
// the projection. Camera 0 is the 2D camera of the virtual screen, camera 1 the 3D camera.
struct Camera {
    dx::Vec4 position { 0, 0, 0, 1 };
    dx::Vec4 rotation { 0, 0, 0, 1 }; // radians: x pitch, y yaw, z roll
    dx::Matrix rotationMatrix = dx::Matrix::Identity();
    dx::Vec3 eye;
    dx::Vec3 lookAt;
    dx::Vec3 up;
    dx::Matrix view;
    dx::Matrix projection;
    float farPlane = 4000.0f;
    uint8_t active = 0;

    Camera() = default;
    Camera(const Camera&) = delete;
    // Copies every field but the active flag.
    Camera& operator=(const Camera& source);

    // As constructed, but the active flag stays.
    void Reset();
    // Eye (0, 2, -3) looking at the origin, up +y; a perspective of the given vertical field
    // of view at 16:9 from 1 to the far plane.
    void SetDefault3D(float fieldOfView);
    // Identity view; the fixed projection of the 1280 x 720 virtual screen.
    void SetOrtho2D();
    // Rotation matrix from the rotation; eye 2 units behind the position along the rig's
    // -z; look-at on the position. The view is left for the caller to rebuild.
    void UpdateFromMatrix();
};

// The table of 50 cameras.
Camera* GetCameras();

// The first inactive camera receives a copy of source and becomes active; its index, or -1
// when all are active.
int AllocateCamera(const Camera& source);
