#pragma once

#include "platform/d3dx/math.h"

#include <cstdint>

struct Camera;

// The quest camera: it keeps its camera about 100 to 110 units from the player, 38 above it,
// pitched 0.3 radians down at it, closing in on or backing away from the player by the
// player's speed (damped while the player turns), and never resets what it saw last.
class cFieldCamera {
public:
    // One frame from the player's live position and rotation (the progress record's, which
    // the player writes every frame); nothing without a camera or while disabled.
    void Follow();

    Camera* camera = nullptr; // the scene's current camera
    dx::Vec4 lastPlayerPosition { 0, 0, 0, 1 };
    dx::Vec4 lastPlayerRotation { 0, 0, 0, 1 };
    dx::Vec4 lastCameraRotation { 0, 0, 0, 1 };
    std::uint8_t followDisabled = 0;
};
