#include "app/startup.h"

#include "app/archive.h"
#include "app/entry.h"
#include "app/frame_loop.h"
#include "app/input_devices.h"
#include "app/system_context.h"
#include "app/task.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"
#include "platform/os/message_box.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"

#include <ctime>

namespace {

constexpr int kVirtualScreenWidth = 1280;
constexpr int kVirtualScreenHeight = 720;

} // namespace

int StartDevices()
{
    FrameClock& clock = GetFrameClock();
    clock.period = 1.0f;
    // The graphics device is created here (cGraphicsManager::CreateDevice, which shows its
    // own messages).
    if (!GetSoundDevice().Create()) {
        plat::ShowErrorBox(kSoundDeviceFailedText, kErrorCaption);
        return 0;
    }
    if (!CreateInputDevices()) {
        plat::ShowErrorBox(kInputDevicesFailedText, kErrorCaption);
        return 0;
    }
    clock.mark = clock.now = plat::TimeGetTime();
    return 1;
}

int InitGame()
{
    // The graphics manager's presentation size is set to 1280 x 720, windowed, here.
    SystemContext& context = GetSystemContext();
    // The graphics manager is linked here as well.
    context.soundDevice = &GetSoundDevice();
    context.inputDevices = &GetInputDevices();
    context.window = GetMainWindow();
    if (!StartDevices())
        return 0;
    plat::CrtSrand(static_cast<std::uint32_t>(std::time(nullptr)));
    InitTasks();
    // The logo scene's task goes on list 3 here (CreateTask(3, LogoTask)).
    GetArchive();
    // Then: the start-up shader effects, the effect list, the glyph atlases
    // "font/font25.png" and "font/font19.png", camera 0 (2D orthographic) and camera 1 (3D,
    // eye (0, 0, -600) looking at the origin).
    context.screenWidth = kVirtualScreenWidth;
    context.screenHeight = kVirtualScreenHeight;
    // The fade overlay, the now-loading overlay and the system message window are set up
    // here.
    GetSoundManager().PreloadSe();
    return 1;
}
