/*
 * Holds the camera table and the setups that fill a camera's view and projection. A rig camera is
 * moved by changing position and rotation, then calling UpdateFromMatrix, after which the caller
 * rebuilds the view from eye, look-at and up.
 */
#include "graphics/camera.h"

#include "graphics/matrix_helpers.h"

Camera& Camera::operator=(const Camera& source)
{
    position = source.position;
    rotation = source.rotation;
    rotationMatrix = source.rotationMatrix;
    eye = source.eye;
    lookAt = source.lookAt;
    up = source.up;
    view = source.view;
    projection = source.projection;
    farPlane = source.farPlane;
    return *this;
}

void Camera::Reset()
{
    position = { 0, 0, 0, 1 };
    rotation = { 0, 0, 0, 1 };
    rotationMatrix = dx::Matrix::Identity();
    farPlane = 4000.0f;
}

void Camera::SetDefault3D(float fieldOfView)
{
    eye = { 0, 2, -3 };
    lookAt = { 0, 0, 0 };
    up = { 0, 1, 0 };
    view = dx::MatrixLookAtLH(eye, lookAt, up);
    // Reads the far plane now; a later change to it has no effect on the projection until this
    // runs again.
    projection = dx::MatrixPerspectiveFovLH(fieldOfView, 1.7777778f, 1.0f, farPlane);
}

void Camera::SetOrtho2D()
{
    view = dx::Matrix::Identity();
    // The scale factors are kept exactly as tuned (not 2 / 1280 and -2 / 720).
    projection = dx::Matrix::Identity();
    projection.m[0][0] = 0.0015635f;
    // The negative factor makes y grow downwards. With the origin in the middle, x = 640 maps to
    // about 1.0006 and y = 360 to about -1.0004, just past the clip edges.
    projection.m[1][1] = -0.002778778f;
}

void Camera::UpdateFromMatrix()
{
    rotationMatrix = MakeRotationMatrix(rotation);
    // Unrotated at position (5, 0, 0), the eye lands on (5, 0, -2) and looks at (5, 0, 0).
    dx::Vec3 offset = dx::Vec3TransformCoord({ 0, 0, -2 }, rotationMatrix);
    eye = { position.x + offset.x, position.y + offset.y, position.z + offset.z };
    lookAt = { position.x, position.y, position.z };
}

Camera* GetCameras()
{
    static Camera cameras[kCameraCount];
    return cameras;
}

int AllocateCamera(const Camera& source)
{
    Camera* cameras = GetCameras();
    for (int i = 0; i < kCameraCount; ++i) {
        if (cameras[i].active == 0) {
            cameras[i] = source;
            // Needed after the copy, because assignment leaves the active flag alone and the slot
            // would otherwise be handed out again.
            cameras[i].active = 1;
            return i;
        }
    }
    return -1;
}
