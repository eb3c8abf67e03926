/*
 * Chooses a backend for a window, configures it and hands it to a new Device. The test
 * configuration is consulted at each step, so a forced failure returns before the real work of
 * that step begins. The program version noted while creating a device is what GetDeviceCaps
 * reports later.
 */
#include "platform/gpu/driver.h"

#include "platform/gpu/gl_backend.h"
#include "platform/gpu/recording_backend.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace gpu {

namespace {

// The environment variable counts only when it is exactly "recording". A null window or one made
// without the OpenGL flag also ends up here with true, since no GL context could be made for it.
bool WantsRecording(SDL_Window* window)
{
    const char* env = std::getenv("VALNERIA_GPU");
    if (GetDriverTestConfig().forceRecording || (env && std::strcmp(env, "recording") == 0))
        return true;
    return !window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
}

} // namespace

DriverTestConfig& GetDriverTestConfig()
{
    static DriverTestConfig config;
    return config;
}

Driver* Driver::Create()
{
    if (GetDriverTestConfig().failCreate)
        return nullptr;
    // A video subsystem that is already running is left as it is.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    return new Driver();
}

Result Driver::GetAdapterDisplayMode(DisplayMode* out)
{
    if (!out || GetDriverTestConfig().failDisplayMode)
        return kFail;
    SDL_DisplayMode mode {};
    *out = DisplayMode { 1280, 720, 60, Format::X8R8G8B8 };
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        out->width = static_cast<uint32_t>(mode.w);
        out->height = static_cast<uint32_t>(mode.h);
        // SDL gives a refresh rate of 0 when it is unknown; 60 then stands in.
        out->refreshRate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 60;
    }
    return kOk;
}

Result Driver::CreateDevice(SDL_Window* window, uint32_t flags, PresentParams* params, Device** out)
{
    // A back buffer with a zero side is refused before a backend exists.
    if (!params || !out || params->backBufferWidth == 0 || params->backBufferHeight == 0)
        return kInvalidCall;
    const DriverTestConfig& config = GetDriverTestConfig();
    if ((flags & kCreateHardwareVertexProcessing) && config.failHardwareDevice)
        return kFail;
    if ((flags & kCreateSoftwareVertexProcessing) && config.failSoftwareDevice)
        return kFail;
    std::unique_ptr<Backend> backend;
    std::string error;
    if (WantsRecording(window)) {
        backend = std::make_unique<RecordingBackend>();
        shaderVersion_ = PixelShaderVersion(3, 0);
    } else {
        auto gl = GlBackend::Create(window, &error);
        if (!gl) {
            SDL_LogError(SDL_LOG_CATEGORY_RENDER, "graphics device: %s", error.c_str());
            return kFail;
        }
        // Must be read before the move on the next line empties gl.
        shaderVersion_ = gl->shaderVersion();
        backend = std::move(gl);
    }
    // On failure the unique_ptr destroys the backend, and out is not written.
    if (!backend->Configure(*params, &error)) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "graphics device: %s", error.c_str());
        return kFail;
    }
    *out = new Device(std::move(backend), *params, flags);
    return kOk;
}

Result Driver::GetDeviceCaps(Caps* out)
{
    if (!out)
        return kInvalidCall;
    // Before a device has been created this is the member's initial 3.0.
    uint32_t forced = GetDriverTestConfig().pixelShaderVersion;
    out->pixelShaderVersion = forced ? forced : shaderVersion_;
    return kOk;
}

} // namespace gpu
