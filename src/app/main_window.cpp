/*
 * Guards against a second running instance, opens the main window centred on the desktop and
 * answers its messages. The lock and the window live in two file-scope pointers, which the release
 * functions set back to null. The window has to exist before InitGame runs, because that copies
 * GetMainWindow into the system context.
 */
#include "app/entry.h"
#include "core/input_devices.h"
#include "core/system_context.h"
#include "platform/os/instance_lock.h"
#include "platform/os/window.h"
#include "sound/sound_manager.h"

namespace {

plat::Window* mainWindow = nullptr;
plat::InstanceLock* instanceLock = nullptr;

bool TakeInstanceLock()
{
    instanceLock = plat::CreateInstanceLock(kWindowTitle);
    if (plat::TryAcquireInstanceLock(instanceLock))
        return true;
    // A lock that was created but not acquired is closed here, so the pointer is null again after
    // a failed attempt.
    ReleaseInstanceLock();
    return false;
}

} // namespace

int CreateMainWindow()
{
    if (!TakeInstanceLock())
        return 1;
    const plat::Size desktop = plat::GetDesktopSize();
    const int x = (desktop.width - kMainWindowWidth) / 2;
    const int y = (desktop.height - kMainWindowHeight) / 2;
    mainWindow = plat::CreateWindow(kWindowTitle, x, y, kMainWindowWidth, kMainWindowHeight, MainWndProc);
    if (!mainWindow)
        return 1;
    plat::ShowWindow(mainWindow);
    plat::SetCursorPos(x + kMainWindowWidth / 2, y + kMainWindowHeight / 2);
    return 0;
}

std::intptr_t MainWndProc(
    plat::Window* window, plat::Message message, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (message) {
    case plat::Message::Destroy:
        // The music stops first; the quit message then makes PumpMessages return 0.
        StopBgm();
        plat::PostQuitMessage(0);
        break;
    case plat::Message::Activate:
        HandleInputDevicesActivate(wParam != 0);
        break;
    default:
        break;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

plat::Window* GetMainWindow()
{
    return mainWindow;
}

void ReleaseMainWindow()
{
    if (!mainWindow)
        return;
    plat::DestroyWindow(mainWindow);
    // The context holds a copy of the pointer, which is cleared before the window is released so
    // that it does not dangle.
    if (GetSystemContext().window == mainWindow)
        GetSystemContext().window = nullptr;
    plat::ReleaseWindow(mainWindow);
    mainWindow = nullptr;
}

void ReleaseInstanceLock()
{
    plat::CloseInstanceLock(instanceLock);
    instanceLock = nullptr;
}
