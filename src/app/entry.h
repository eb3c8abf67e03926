#pragma once

#include "platform/os/window_message.h"

#include <cstdint>

// The program's name: the window title, and the name of the single-instance lock.
inline constexpr char kWindowTitle[] = "ヴァルネリア体験版v2";
inline constexpr int kMainWindowWidth = 1280;
inline constexpr int kMainWindowHeight = 720;

// The program: main window, start-up, the frame loop until the window is gone, shutdown.
// Returns 1 when the main window cannot be made (or another copy runs), else 0.
int WinMain();

// Takes the single-instance lock, then creates, centres and shows the 1280 x 720 main
// window. 0 on success; 1 when another copy holds the lock or no window can be made
// (nothing is shown and no message is given).
int CreateMainWindow();

// The main window's procedure: Destroy ends the message loop, Activate acquires or
// releases the input devices; everything then goes to the default handling.
std::intptr_t MainWndProc(
    plat::Window* window, plat::Message message, std::uintptr_t wParam, std::intptr_t lParam);

// The main window; null before CreateMainWindow and after ReleaseMainWindow.
plat::Window* GetMainWindow();

// Destroys the main window if still live, then releases it for good; the handle is cleared.
void ReleaseMainWindow();

// Gives up the single-instance lock.
void ReleaseInstanceLock();
