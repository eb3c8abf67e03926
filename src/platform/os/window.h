#pragma once

#include "platform/os/window_message.h"

#include <SDL.h>

namespace plat {

// A top-level window over SDL. Other code holds it as an opaque plat::Window*.
//
// Sizes and positions given to the window are of its outer rectangle, frame included:
// where the system reports window borders (X11 with a window manager, once the window is
// shown) the client area is the outer rectangle less the borders; without borders (for
// example Xvfb with no window manager) outer and client are the same.
//
// Life: CreateWindow → DestroyWindow (the window procedure gets Destroy, the window is
// hidden and counts as destroyed; every further call on it is a harmless no-op) →
// ReleaseWindow (the SDL window itself goes, together with anything drawn into it).
// Between the two the SDL window, and so a graphics context made for it, stays valid.
struct Window;

struct Point {
    int x;
    int y;
};

struct Size {
    int width;
    int height;
};

// Creates a hidden, non-resizable window; the title is CP932. The window procedure gets
// Create before this returns. The window is made for OpenGL (depth 24, stencil 8,
// double-buffered, a 3.3 core context requested); where the video driver has no OpenGL
// it is made without. Null, with the reason on stderr, when no window can be made.
Window* CreateWindow(const char* titleCp932, int x, int y, int outerWidth, int outerHeight, WindowProc proc);

void ShowWindow(Window* window);

// Places again, within the outer rectangle last asked for, every windowed window whose
// frame has changed since (a window manager adds the frame some time after the window is
// shown, and again after full screen). The message pump calls it.
void RefitWindowFrames();

// Moves and sizes the outer rectangle. False when the window is destroyed.
bool MoveWindow(Window* window, int x, int y, int outerWidth, int outerHeight);

// Full screen at the desktop size, or back to the windowed outer rectangle. False when
// the window is destroyed or the system refused.
bool SetWindowFullscreen(Window* window, bool fullscreen);

// Delivers Destroy to the window procedure and hides the window; true on the first call
// for a live window, false (and nothing happens) afterwards.
bool DestroyWindow(Window* window);

// True while the window exists and has not been destroyed.
bool IsWindow(const Window* window);

// Destroys the SDL window and frees the object (destroying it first when still live).
// The pointer must not be used afterwards. Null does nothing.
void ReleaseWindow(Window* window);

// The SDL window for the graphics device; null once the window is released.
SDL_Window* GetSdlWindow(Window* window);

// The window's procedure; the message layer dispatches through it.
WindowProc GetWindowProc(const Window* window);

// The live window with this SDL window id, or null.
Window* FindWindow(Uint32 sdlWindowId);

// Calls fn for every live window (for messages addressed to all of them).
void ForEachWindow(void (*fn)(Window* window));

// The size of the desktop (the primary display's current mode); 1280 x 720 when the
// video system cannot say.
Size GetDesktopSize();

// The cursor in desktop coordinates. False when it cannot be read.
bool GetCursorPos(Point* point);
// Desktop coordinates to the window's client coordinates. False (point unchanged) when
// the window is destroyed.
bool ScreenToClient(const Window* window, Point* point);
// Moves the cursor to desktop coordinates (the system may refuse).
void SetCursorPos(int x, int y);

// Stops the video system once the last window has been released.
void ShutdownWindowSystem();

} // namespace plat
