#include "app/entry.h"

#include "app/frame_loop.h"
#include "core/input_devices.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "platform/os/window.h"
#include "platform/os/window_message.h"

int WinMain()
{
    RegisterInputDevicesCleanup();
    plat::CatchTerminationSignals();
    if (CreateMainWindow() != 0)
        return 1;
    if (InitGame() == 1) {
        do {
            RunFrame();
        } while (PumpMessages() != 0);
    }
    ShutdownGame();
    // Only now, with the graphics device gone, does the window itself go.
    ReleaseMainWindow();
    ReleaseInstanceLock();
    plat::ShutdownWindowSystem();
    return 0;
}
