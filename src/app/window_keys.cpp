#include "app/window_keys.h"

#include "app/entry.h"
#include "core/system_context.h"
#include "graphics/graphics_manager.h"
#include "platform/input/key_codes.h"
#include "platform/os/window.h"
#include "sound/sound_manager.h"

namespace {

struct SizeStep {
    std::int32_t width; // 0: the desktop size, full screen
    std::int32_t height;
};

// Indexed by the size index that the step leads to.
constexpr SizeStep kSizeSteps[4] = { { 640, 360 }, { 800, 450 }, { 1280, 720 }, { 0, 0 } };

bool KeyDown(const SystemContext& context, std::uint8_t code)
{
    return (context.keys[code] & plat::input::kDownBit) != 0;
}

void StepWindowMode(WindowMode& mode, const plat::Size& desktop)
{
    mode.sizeIndex = (mode.sizeIndex + 1) % 4;
    const SizeStep& step = kSizeSteps[mode.sizeIndex];
    const bool fullScreen = step.width == 0;
    mode.requestedWidth = fullScreen ? desktop.width : step.width;
    mode.requestedHeight = fullScreen ? desktop.height : step.height;
    mode.windowed = fullScreen ? 0 : 1;
}

void ApplyWindowMode(const WindowMode& mode, const plat::Size& desktop)
{
    plat::Window* window = GetMainWindow();
    // The window goes to or leaves full screen, the device resets to the new back buffer
    // (its result is not used: the window moves all the same), then the window moves.
    plat::SetWindowFullscreen(window, mode.windowed == 0);
    g_graphicsManager.ChangeResolution(mode.requestedWidth, mode.requestedHeight, mode.windowed);
    const int w = mode.requestedWidth;
    const int h = mode.requestedHeight;
    plat::MoveWindow(window, (desktop.width - w) / 2, (desktop.height - h) / 2, w, h);
}

void HandleF2(const SystemContext& context)
{
    std::int32_t& guard = GetF2Guard();
    if (!KeyDown(context, plat::input::kKeyF2) || !context.keyStates[plat::input::kKeyF2].triggered) {
        guard = 0;
        return;
    }
    if (guard != 0 || !GetMainWindow())
        return;
    guard = 1;
    const plat::Size desktop = plat::GetDesktopSize();
    WindowMode& mode = GetWindowMode();
    StepWindowMode(mode, desktop);
    ApplyWindowMode(mode, desktop);
}

void HandleEscape(const SystemContext& context)
{
    if (!KeyDown(context, plat::input::kKeyEscape))
        return;
    StopBgm();
    plat::DestroyWindow(GetMainWindow());
}

} // namespace

WindowMode& GetWindowMode()
{
    static WindowMode mode;
    return mode;
}

std::int32_t& GetF2Guard()
{
    static std::int32_t guard = 0;
    return guard;
}

void HandleWindowKeys()
{
    const SystemContext& context = GetSystemContext();
    HandleF2(context);
    HandleEscape(context);
}
