#include "platform/os/window.h"

#include "platform/os/large_memory.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <vector>

namespace plat {
namespace {

// The window frame's thickness on each side; all zero where there is none.
struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Frame&) const = default;
};

} // namespace

struct Window {
    SDL_Window* sdl = nullptr;
    WindowProc proc = nullptr;
    bool destroyed = false;
    // Full screen made by covering the desktop, where nothing manages window frames.
    bool coversDesktop = false;
    // The frame the client area was last placed for.
    Frame frame {};
    // The outer rectangle last asked for; applied again when the frame changes.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

namespace {

std::vector<Window*>& Windows()
{
    static std::vector<Window*> windows;
    return windows;
}

bool videoStartedHere = false;

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    videoStartedHere = true;
    return true;
}

// Mesa reads its settings when the window's GL display opens, the rasteriser's thread count
// when the context is made; an explicit setting in the environment wins over both.
// - Its software rasteriser starts a thread for every processor of the machine. Where the
//   process may use fewer (taskset, a container's CPU set) those threads take turns on them,
//   and the thread of a busy tile is put aside while the others wait for it: as many as the
//   process has processors.
// - GL calls are carried out on a thread of the driver's own (mesa_glthread), the game's
//   thread only queuing them: on the software rasteriser the driver's part of a draw (its
//   checks, the vertex programs, the binning into tiles) is most of the draw's cost, and so
//   it runs beside the game's own draw code instead of after it (docs/graphics.md). On four
//   processors the frame is a little longer with it (that thread takes turns with the
//   rasteriser's), but without it the game's thread spends five times the CPU on drawing.
// - The driver's threads share the heap's arenas: each would otherwise keep an arena of its
//   own with what it freed (the heaviest quest's frame settled about 8 MB higher so, for no
//   frame time measured).
void ConfigureGlDriver()
{
    ShareHeapArenas();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        setenv("LP_NUM_THREADS", std::to_string(CPU_COUNT(&allowed)).c_str(), 0);
    // Mesa tells on stderr that the environment overrode its default: for the game's own
    // setting a line of noise to the player, which "silent" keeps back (a release build of Mesa
    // prints its other notes only where MESA_DEBUG asks for them).
    if (!std::getenv("mesa_glthread")) {
        setenv("mesa_glthread", "true", 1);
        setenv("MESA_DEBUG", "silent", 0);
    }
}

void RequestGlAttributes()
{
    ConfigureGlDriver();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The device draws into targets of its own and copies only colour onto the window: a
    // depth and stencil buffer of the window's would be a screen's worth of memory never used.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

SDL_Window* CreateSdlWindow(const std::string& title, int x, int y, int width, int height)
{
    const Uint32 flags = SDL_WINDOW_HIDDEN;
    RequestGlAttributes();
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (sdl)
        return sdl;
    // Drivers without OpenGL (SDL's dummy driver) still give a window.
    const std::string glError = SDL_GetError();
    sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!sdl)
        std::fprintf(stderr, "window: %s (with OpenGL: %s)\n", SDL_GetError(), glError.c_str());
    return sdl;
}

Frame CurrentFrame(const Window* window)
{
    Frame f;
    if (SDL_GetWindowBordersSize(window->sdl, &f.top, &f.left, &f.bottom, &f.right) != 0)
        f = Frame {};
    return f;
}

// Places the client area so that the frame around it fills the outer rectangle.
void ApplyOuterRect(Window* window)
{
    const Frame f = CurrentFrame(window);
    window->frame = f;
    const int clientWidth = std::max(1, window->width - f.left - f.right);
    const int clientHeight = std::max(1, window->height - f.top - f.bottom);
    SDL_SetWindowSize(window->sdl, clientWidth, clientHeight);
    SDL_SetWindowPosition(window->sdl, window->x + f.left, window->y + f.top);
}

bool FrameChanged(const Window* window)
{
    return !(CurrentFrame(window) == window->frame);
}

bool IsLive(const Window* window)
{
    return window && window->sdl && !window->destroyed;
}

// An X11 desktop without a window manager puts no frame around the window and ignores
// full-screen requests; there the window itself is laid over the whole desktop.
bool LacksWindowManager(const Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0 && CurrentFrame(window) == Frame {};
}

void CoverDesktop(Window* window, const Size& desktop)
{
    window->coversDesktop = true;
    SDL_SetWindowPosition(window->sdl, 0, 0);
    SDL_SetWindowSize(window->sdl, desktop.width, desktop.height);
    SDL_RaiseWindow(window->sdl);
}

} // namespace

Window* CreateWindow(const char* titleCp932, int x, int y, int outerWidth, int outerHeight, WindowProc proc)
{
    if (!EnsureVideo())
        return nullptr;
    SDL_Window* sdl
        = CreateSdlWindow(Cp932ToUtf8(titleCp932 ? titleCp932 : ""), x, y, outerWidth, outerHeight);
    if (!sdl)
        return nullptr;
    Window* window
        = new Window { .sdl = sdl, .proc = proc, .x = x, .y = y, .width = outerWidth, .height = outerHeight };
    Windows().push_back(window);
    SendMessage(window, Message::Create, 0, 0);
    return window;
}

void ShowWindow(Window* window)
{
    if (!IsLive(window))
        return;
    SDL_ShowWindow(window->sdl);
    ApplyOuterRect(window);
}

void RefitWindowFrames()
{
    for (Window* window : Windows()) {
        const bool windowed = IsLive(window) && !window->coversDesktop
            && !(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN);
        if (windowed && FrameChanged(window))
            ApplyOuterRect(window);
    }
}

bool MoveWindow(Window* window, int x, int y, int outerWidth, int outerHeight)
{
    if (!IsLive(window))
        return false;
    window->x = x;
    window->y = y;
    window->width = outerWidth;
    window->height = outerHeight;
    ApplyOuterRect(window);
    return true;
}

bool SetWindowFullscreen(Window* window, bool fullscreen)
{
    if (!IsLive(window))
        return false;
    if (fullscreen && !window->coversDesktop && LacksWindowManager(window)) {
        CoverDesktop(window, GetDesktopSize());
        return true;
    }
    if (!fullscreen && window->coversDesktop) {
        window->coversDesktop = false;
        ApplyOuterRect(window);
        return true;
    }
    if (window->coversDesktop)
        return true;
    if (SDL_SetWindowFullscreen(window->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "full screen: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

bool DestroyWindow(Window* window)
{
    if (!IsLive(window))
        return false;
    // Marked first, so that a DestroyWindow from inside the Destroy handler does nothing.
    window->destroyed = true;
    if (window->proc)
        window->proc(window, Message::Destroy, 0, 0);
    SDL_HideWindow(window->sdl);
    return true;
}

bool IsWindow(const Window* window)
{
    return IsLive(window);
}

void ReleaseWindow(Window* window)
{
    if (!window)
        return;
    DestroyWindow(window);
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    SDL_DestroyWindow(window->sdl);
    delete window;
}

SDL_Window* GetSdlWindow(Window* window)
{
    return window ? window->sdl : nullptr;
}

WindowProc GetWindowProc(const Window* window)
{
    return window ? window->proc : nullptr;
}

Window* FindWindow(Uint32 sdlWindowId)
{
    for (Window* window : Windows()) {
        if (IsLive(window) && SDL_GetWindowID(window->sdl) == sdlWindowId)
            return window;
    }
    return nullptr;
}

void ForEachWindow(void (*fn)(Window* window))
{
    // A copy: fn may destroy windows.
    const std::vector<Window*> windows = Windows();
    for (Window* window : windows) {
        if (IsLive(window))
            fn(window);
    }
}

Size GetDesktopSize()
{
    SDL_DisplayMode mode {};
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return Size { 1280, 720 };
    return Size { mode.w, mode.h };
}

bool GetCursorPos(Point* point)
{
    if (!point || !SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_GetGlobalMouseState(&point->x, &point->y);
    return true;
}

bool ScreenToClient(const Window* window, Point* point)
{
    if (!IsLive(window) || !point)
        return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    point->x -= x;
    point->y -= y;
    return true;
}

void SetCursorPos(int x, int y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_WarpMouseGlobal(x, y);
}

void ShutdownWindowSystem()
{
    if (videoStartedHere && Windows().empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStartedHere = false;
    }
}

} // namespace plat
