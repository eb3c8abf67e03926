/*
 * Moves the quest camera one step a frame after the player. Follow takes the distance the player
 * moved since its last run as the speed, damps it by the turn, turns the camera toward the player,
 * and then corrects distance and height separately. The view is rebuilt after both, and the
 * player's place is stored last for the next step.
 */
#include "scenes/field_camera.h"

#include "graphics/camera.h"
#include "world/geometry.h"
#include "world/progress_record.h"

#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kStillSpeed = 0.5f; // the speed taken for a player standing still
constexpr float kPitch = 0.3f;
constexpr float kFarthest = 110.0f;
constexpr float kNearest = 100.0f;
constexpr float kHeightAbove = 38.0f;
constexpr float kHeightDeadBand = 0.5f;
constexpr float kHeightStep = 0.5f;

float Distance(const dx::Vec4& a, const dx::Vec4& b)
{
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The camera moves by the player's speed, slower while the player turns a little: the turn
// since the last step in degrees (large turns counted at a twentieth) picks the factor.
float DampedSpeed(float speed, float yaw, float lastYaw)
{
    const float turn = std::fabs(WrapAngle(yaw) - WrapAngle(lastYaw));
    float degrees = turn * kDegreesPerRadian;
    if (degrees > 17.0f)
        degrees = (turn * 0.5f / 10.0f) * kDegreesPerRadian;
    // A turn of 0.5 degrees gives 0.76 of the speed and one of 0.82 gives a tenth; 0.75 lies
    // between the two bands and keeps the full speed.
    if (degrees > 0.8f && degrees < 0.85f)
        return speed * 0.1f;
    if (degrees > 0.3f && degrees < 0.72f)
        return speed * 0.76f;
    return speed;
}

} // namespace

void cFieldCamera::Follow()
{
    if (!camera || followDisabled)
        return;
    const PlayerStatus& status = GetProgressRecord().status;
    const dx::Vec4& p = status.livePosition;
    float speed = Distance(p, lastPlayerPosition);
    // A speed of 0 would leave the camera stuck outside its distance band while the player stands.
    if (speed == 0.0f)
        speed = kStillSpeed;
    speed = DampedSpeed(speed, status.liveRotation.y, lastPlayerRotation.y);

    const float distance = Distance(p, camera->position);
    const dx::Vec4 toward = AnglesToward(p, camera->position);
    const dx::Vec4 rotation { kPitch, toward.y, 0.0f, toward.w };
    camera->rotation = rotation;
    const float height = p.y - camera->position.y;
    if (distance > kFarthest) {
        const dx::Vec4 step = GetForwardVector(rotation, -speed);
        // Only x and z of the step are used, as the height has its own rule below.
        camera->position.x += step.x;
        camera->position.z += step.z;
    } else if (distance < kNearest) {
        const dx::Vec4 step = GetForwardVector(rotation, speed);
        camera->position.x += step.x;
        camera->position.z += step.z;
    }
    const float offset = std::fabs(height + kHeightAbove);
    // The target height is -38. With the camera 40 above, height is -40 and the offset 2, so the
    // camera sinks by 0.5 a frame; an offset of 0.25 is left alone, which stops it from swinging
    // about the target.
    if (!(offset > 0.0f && offset < kHeightDeadBand)) {
        if (height < -kHeightAbove)
            camera->position.y -= kHeightStep;
        if (height > -kHeightAbove)
            camera->position.y += kHeightStep;
    }
    camera->UpdateFromMatrix();
    camera->view = dx::MatrixLookAtLH(camera->eye, camera->lookAt, camera->up);

    lastPlayerPosition = p;
    lastPlayerRotation = status.liveRotation;
    lastCameraRotation = rotation;
}
