#include "app/frame_loop.h"

#include "app/entry.h"
#include "app/window_keys.h"
#include "core/input_devices.h"
#include "core/system_context.h"
#include "core/task.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "platform/os/clock.h"
#include "platform/os/window.h"
#include "sound/sound_manager.h"
#include "ui/fade_overlay.h"
#include "ui/now_loading_overlay.h"
#include "ui/system_message.h"
#include "world/effect_list.h"

#include <limits>

namespace {

float ElapsedSinceMark(const FrameClock& clock)
{
    // Unsigned difference, so a clock that wrapped past 2^32 still gives a small value;
    // through double so that values of 2^31 and above stay positive.
    return static_cast<float>(static_cast<double>(static_cast<std::uint32_t>(clock.now - clock.mark)));
}

std::uint32_t WholeMilliseconds(float x)
{
    // Truncation toward zero; a value past the uint32 range (a frame that lasted weeks, as
    // in a stopped process) is held at the largest one instead of overflowing.
    constexpr float limit = 4294967296.0f;
    if (x >= limit)
        return std::numeric_limits<std::uint32_t>::max();
    return x > 0.0f ? static_cast<std::uint32_t>(x) : 0u;
}

// Camera 0's view and projection on the device, for the fixed-function 2D draws.
void ApplyScreenCamera(const SystemContext& context)
{
    const Camera& camera = GetCameras()[0];
    if (!camera.active || !context.graphics || !context.graphics->device)
        return;
    context.graphics->device->SetTransform(gpu::TransformType::View, &camera.view);
    context.graphics->device->SetTransform(gpu::TransformType::Projection, &camera.projection);
}

void StoreCursor(SystemContext& context)
{
    plat::Point cursor { 0, 0 };
    if (!plat::GetCursorPos(&cursor))
        return;
    if (GetWindowMode().windowed == 1)
        plat::ScreenToClient(GetMainWindow(), &cursor);
    context.cursorX = cursor.x;
    context.cursorY = cursor.y;
}

} // namespace

FrameClock& GetFrameClock()
{
    static FrameClock clock;
    return clock;
}

bool CarryOvershoot(FrameClock& clock, float elapsed)
{
    const float x = elapsed - clock.period + clock.carry;
    const std::uint32_t d = WholeMilliseconds(x);
    clock.mark = clock.now - d;
    clock.carry = x - static_cast<float>(d);
    if (static_cast<float>(d) >= clock.period * 1.2f) {
        clock.carry = 0.0f;
        return true;
    }
    return false;
}

void LimitFrame(FrameClock& clock)
{
    float elapsed;
    for (;;) {
        clock.now = plat::TimeGetTime();
        elapsed = ElapsedSinceMark(clock);
        if (elapsed >= clock.period)
            break;
        plat::Sleep(1);
    }
    if (CarryOvershoot(clock, elapsed))
        clock.mark = clock.now = plat::TimeGetTime();
}

void RunFrame()
{
    PollInput();
    const InputFrameCopies& copies = GetInputFrameCopies();
    UpdateSystem(copies.keys, copies.mouse, copies.joystick);
    // Presenting waits for the display, which is what paces the loop.
    g_graphicsManager.RenderFrame();
    LimitFrame(GetFrameClock());
}

int PumpMessages()
{
    plat::MessageRecord message {};
    while (plat::PeekMessage(&message)) {
        if (!plat::GetMessage(&message))
            return 0;
        plat::DispatchMessage(message);
    }
    return 1;
}

void UpdateSystem(const plat::input::KeyboardState& keys, const plat::input::MouseState& mouse,
    const plat::input::JoystickState& joystick)
{
    SystemContext& context = GetSystemContext();
    context.keys = keys;
    // Before the mouse and joystick of this frame are stored: their edges lag a frame.
    context.UpdateInput();
    if (context.graphics && context.graphics->device)
        context.graphics->SaveRenderTargets();
    context.mouse = mouse;
    context.joystick = joystick;
    HandleWindowKeys();
    for (int list = 0; list < kTaskListCount; ++list)
        RunTaskList(list);
    GetNowLoadingOverlay().Update();
    GetFadeOverlay().Update();
    GetSystemMessage()->Update();
    GetSoundManager().ReleaseFinishedChannels();
    GetEffectList().Update();
    ApplyScreenCamera(context);
    if (context.graphics) {
        context.graphics->matrix2D = dx::MatrixTranslation(-static_cast<float>(context.screenWidth) * 0.5f,
            -static_cast<float>(context.screenHeight) * 0.5f, 0.0f);
    }
    StoreCursor(context);
}
