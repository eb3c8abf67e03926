#pragma once

#include "platform/gpu/device.h"
#include "platform/gpu/types.h"

struct SDL_Window;

namespace gpu {

// The entry object of the graphics layer: display mode, device creation and capabilities.
// A window created with OpenGL gets the GL backend; without one (SDL's dummy driver, or
// VALNERIA_GPU=recording) the device runs on the recording backend.
class Driver : public RefCounted {
public:
    // Null when no video subsystem can be had.
    static Driver* Create();

    Result GetAdapterDisplayMode(DisplayMode* out);
    Result CreateDevice(SDL_Window* window, uint32_t flags, PresentParams* params, Device** out);
    Result GetDeviceCaps(Caps* out);

private:
    Driver() = default;
    uint32_t shaderVersion_ = PixelShaderVersion(3, 0);
};

// Forced failures and capabilities for tests of the start-up path.
struct DriverTestConfig {
    bool failCreate = false;
    bool failDisplayMode = false;
    bool failHardwareDevice = false;
    bool failSoftwareDevice = false;
    // When non-zero, the pixel program version reported.
    uint32_t pixelShaderVersion = 0;
    // Forces the recording backend even for a GL window.
    bool forceRecording = false;
};
DriverTestConfig& GetDriverTestConfig();

} // namespace gpu
