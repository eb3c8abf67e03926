/*
 * Brings the game from an open main window to its first scene. InitGame fills in the display
 * settings and the context's device pointers, calls StartDevices, and only then starts the tasks
 * and loads what the managers need. The settings come first because StartDevices creates the
 * graphics device from them.
 */
#include "app/startup.h"

#include "app/entry.h"
#include "app/frame_loop.h"
#include "core/archive.h"
#include "core/input_devices.h"
#include "core/system_context.h"
#include "core/task.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/model_tint.h"
#include "graphics/shader_effect.h"
#include "graphics/texture_manager.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"
#include "platform/os/message_box.h"
#include "scenes/scene_tasks.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"
#include "ui/fade_overlay.h"
#include "ui/now_loading_overlay.h"
#include "ui/system_message.h"
#include "world/effect_list.h"
#include "world/progress_record.h"

#include <ctime>

namespace {

constexpr int kVirtualScreenWidth = 1280;
constexpr int kVirtualScreenHeight = 720;
constexpr float kCameraFieldOfView = 0.7853982f; // pi / 4

// Camera 0 is the 2D camera of the virtual screen, camera 1 the 3D camera looking at the
// origin from 600 units in front of it.
void SetUpCameras()
{
    Camera screen;
    screen.Reset();
    screen.SetOrtho2D();
    Camera field;
    field.Reset();
    AllocateCamera(screen);
    AllocateCamera(field);
    // The 3D set-up is written to entry 1 of the camera list, not to the local `field`, so it
    // relies on the two allocations above having taken entries 0 and 1 in that order.
    Camera& camera = GetCameras()[1];
    camera.SetDefault3D(kCameraFieldOfView);
    camera.eye = { 0.0f, 0.0f, -600.0f };
    camera.lookAt = { 0.0f, 0.0f, 0.0f };
    camera.up = { 0.0f, 1.0f, 0.0f };
    camera.view = dx::MatrixLookAtLH(camera.eye, camera.lookAt, camera.up);
}

} // namespace

int StartDevices()
{
    FrameClock& clock = GetFrameClock();
    // With a period of 1 ms the limiter carries an overshoot of 1 whole millisecond and drops one
    // of 2, since 2 reaches 1.2 periods.
    clock.period = 1.0f;
    // The graphics device shows its own messages.
    if (!g_graphicsManager.CreateDevice(
            g_graphicsManager.width, g_graphicsManager.height, g_graphicsManager.windowed))
        return 0;
    if (!GetSoundDevice().Create()) {
        plat::ShowErrorBox(kSoundDeviceFailedText, kErrorCaption);
        return 0;
    }
    if (!CreateInputDevices()) {
        plat::ShowErrorBox(kInputDevicesFailedText, kErrorCaption);
        return 0;
    }
    // Taken last, so that the time spent creating the devices does not count towards the first
    // frame.
    clock.mark = clock.now = plat::TimeGetTime();
    return 1;
}

int InitGame()
{
    g_graphicsManager.width = kVirtualScreenWidth;
    g_graphicsManager.height = kVirtualScreenHeight;
    g_graphicsManager.windowed = 1;
    SystemContext& context = GetSystemContext();
    context.graphics = &g_graphicsManager;
    context.soundDevice = &GetSoundDevice();
    context.inputDevices = &GetInputDevices();
    context.window = GetMainWindow();
    // Devices that did start are not undone here; ShutdownGame releases them and skips the rest.
    if (!StartDevices())
        return 0;
    plat::CrtSrand(static_cast<std::uint32_t>(std::time(nullptr)));
    InitTasks();
    CreateTask(3, LogoTask);
    // Called only to construct the archive object, which happens on the first call.
    GetArchive();
    LoadShaderEffects();
    GetEffectList();
    GetTextureManager().Load("font/font25.png");
    GetTextureManager().Load("font/font19.png");
    SetUpCameras();
    SetModelTintReader(ReadProgressModelTint);
    context.screenWidth = kVirtualScreenWidth;
    context.screenHeight = kVirtualScreenHeight;
    GetFadeOverlay().Setup();
    GetNowLoadingOverlay().Setup();
    GetSystemMessage()->Setup();
    GetSoundManager().PreloadSe();
    return 1;
}
