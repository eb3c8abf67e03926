/*
 * Runs the main window through its keys and window events and checks the result both in the
 * program's own state and in SDL. Keys go straight into UpdateSystem through Frame, while close
 * and focus events go through SDL's queue and PumpMessages, which returns 0 once the loop should
 * end. The window mode, the F2 guard and the system context are shared by the process, so SetUp
 * resets them before it creates the window. The last tests run InitGame, once with a failing
 * keyboard and once to the end.
 */
#include "app/entry.h"
#include "app/frame_loop.h"
#include "core/input_devices.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "core/system_context.h"
#include "core/task.h"
#include "app/window_keys.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/os/window.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// GoogleTest prints a Rect through this when a comparison fails, for example 640x360+10+20 for a
// window at 10, 20.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// The main window on SDL's dummy video driver, with a private instance lock.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VALNERIA_LOCK_PATH", (lockDir / "lock").c_str(), 1);
        GetWindowMode() = WindowMode {};
        GetF2Guard() = 0;
        GetSystemContext() = SystemContext {};
        plat::ResetMessageQueue();
        ASSERT_EQ(CreateMainWindow(), 0);
        desktop = plat::GetDesktopSize();
    }
    void TearDown() override
    {
        // The game is shut down while its window still exists, and the window is released before
        // the window system closes. The lock path stays set until the lock has been released.
        ShutdownGame();
        ReleaseMainWindow();
        ReleaseInstanceLock();
        plat::ResetMessageQueue();
        plat::ShutdownWindowSystem();
        unsetenv("VALNERIA_LOCK_PATH");
    }

    // One system update with these keys held.
    void Frame(std::initializer_list<std::uint8_t> held = {})
    {
        plat::input::KeyboardState keys {};
        for (std::uint8_t code : held)
            keys[code] = plat::input::kDownBit;
        UpdateSystem(keys, plat::input::MouseState {}, plat::input::JoystickState {});
    }

    // The second frame, without keys, lets go of F2, so that the next call counts as a new press
    // and the guard is cleared.
    void PressF2()
    {
        Frame({ plat::input::kKeyF2 });
        Frame();
    }

    // Asks SDL for the real position and size, so a test sees what was applied to the window and
    // not just what WindowMode requests. It also works after plat::DestroyWindow, because the SDL
    // window is kept until it is released.
    Rect WindowRect() const
    {
        Rect r {};
        SDL_Window* sdl = plat::GetSdlWindow(GetMainWindow());
        SDL_GetWindowPosition(sdl, &r.x, &r.y);
        SDL_GetWindowSize(sdl, &r.w, &r.h);
        return r;
    }

    Rect Centred(int w, int h) const
    {
        // On a 1920 by 1080 desktop, 640 by 360 gives x = (1920 - 640) / 2 = 640 and y = 360.
        return Rect { (desktop.width - w) / 2, (desktop.height - h) / 2, w, h };
    }

    testsupport::TempDir lockDir;
    plat::Size desktop {};
};

TEST_F(MainWindowTest, OpensCentredAtTheStartSizeWithTheGameTitle)
{
    EXPECT_EQ(WindowRect(), Centred(1280, 720));
    EXPECT_STREQ(SDL_GetWindowTitle(plat::GetSdlWindow(GetMainWindow())),
        reinterpret_cast<const char*>(u8"ヴァルネリア体験版v2"));
    EXPECT_TRUE(SDL_GetWindowFlags(plat::GetSdlWindow(GetMainWindow())) & SDL_WINDOW_SHOWN);
}

TEST_F(MainWindowTest, F2CyclesFullScreenAndTheThreeWindowSizes)
{
    // The window opens at size index 2, so the first press reaches 3, full screen at the desktop's
    // size. The next wraps round to 0, and the fifth shows that full screen is reached again from
    // index 2.
    const struct {
        std::int32_t sizeIndex;
        std::int32_t windowed;
        int w, h;
    } presses[] = {
        { 3, 0, desktop.width, desktop.height },
        { 0, 1, 640, 360 },
        { 1, 1, 800, 450 },
        { 2, 1, 1280, 720 },
        { 3, 0, desktop.width, desktop.height },
    };
    int press = 0;
    for (const auto& expected : presses) {
        PressF2();
        ++press;
        const WindowMode& mode = GetWindowMode();
        EXPECT_EQ(mode.sizeIndex, expected.sizeIndex) << "press " << press;
        EXPECT_EQ(mode.windowed, expected.windowed) << "press " << press;
        EXPECT_EQ(mode.requestedWidth, expected.w) << "press " << press;
        EXPECT_EQ(mode.requestedHeight, expected.h) << "press " << press;
        const bool fullScreen
            = SDL_GetWindowFlags(plat::GetSdlWindow(GetMainWindow())) & SDL_WINDOW_FULLSCREEN;
        EXPECT_EQ(fullScreen, expected.windowed == 0) << "press " << press;
        const Rect r = WindowRect();
        // The position is set to 0 on both sides, so this compares the size alone; the position is
        // checked below for windowed modes only.
        EXPECT_EQ((Rect { 0, 0, r.w, r.h }), (Rect { 0, 0, expected.w, expected.h })) << "press " << press;
        if (!fullScreen) {
            EXPECT_EQ(r, Centred(expected.w, expected.h)) << "press " << press;
        }
    }
}

TEST_F(MainWindowTest, HeldF2ActsOnceAndAgainAfterRelease)
{
    Frame({ plat::input::kKeyF2 });
    EXPECT_EQ(GetF2Guard(), 1) << "set in the frame F2 acts";
    // F2 stays down but is no longer newly pressed, so the guard clears while the size index stays
    // at the 3 of the first frame.
    for (int i = 0; i < 30; ++i)
        Frame({ plat::input::kKeyF2 });
    EXPECT_EQ(GetF2Guard(), 0) << "cleared once F2 is no longer newly pressed";
    EXPECT_EQ(GetWindowMode().sizeIndex, 3);
    // One frame with F2 up makes the next one a new press, which moves the index from 3 to 0.
    Frame();
    for (int i = 0; i < 30; ++i)
        Frame({ plat::input::kKeyF2 });
    EXPECT_EQ(GetWindowMode().sizeIndex, 0);
    EXPECT_EQ(WindowRect(), Centred(640, 360));
}

TEST_F(MainWindowTest, F2GuardHeldOverBlocksANewPress)
{
    // With the guard already set, even a new press leaves the start index of 2. The guard stays
    // set too, since F2 is newly pressed in this frame.
    GetF2Guard() = 1;
    Frame({ plat::input::kKeyF2 });
    EXPECT_EQ(GetWindowMode().sizeIndex, 2);
    EXPECT_EQ(GetF2Guard(), 1);
}

TEST_F(MainWindowTest, F2OnADestroyedWindowStepsTheModeButMovesNothing)
{
    plat::DestroyWindow(GetMainWindow());
    const Rect before = WindowRect();
    PressF2();
    PressF2();
    // Two presses still step the index from 2 through 3 to 0.
    EXPECT_EQ(GetWindowMode().sizeIndex, 0);
    EXPECT_EQ(WindowRect(), before);
}

// Globals, because a task is a plain function and can't capture a test's locals.
int tasksCalled = 0;
bool windowLiveInTask = true;

std::uint8_t RecordingTask(TaskRecord*)
{
    ++tasksCalled;
    windowLiveInTask = plat::IsWindow(GetMainWindow());
    return 0;
}

TEST_F(MainWindowTest, EscapeDestroysTheWindowAndTheFrameStillCompletes)
{
    // The fixture creates the window only, so the tasks are set up here before one is created.
    InitTasks();
    CreateTask(0, RecordingTask);
    tasksCalled = 0;
    // Starts as true, so a false afterwards can only come from the task, which shows that it ran
    // after the window was destroyed.
    windowLiveInTask = true;

    Frame({ plat::input::kKeyEscape });
    EXPECT_FALSE(plat::IsWindow(GetMainWindow()));
    EXPECT_EQ(tasksCalled, 1) << "the tasks of the Escape frame still run";
    EXPECT_FALSE(windowLiveInTask);
    EXPECT_EQ(PumpMessages(), 0) << "the loop ends at the next message pump";

    // Escape is a held test: it acts again next frame, on a window already gone.
    Frame({ plat::input::kKeyEscape });
    // The pump above took the one quit message, so a result of 1 means that no other was waiting.
    EXPECT_EQ(PumpMessages(), 1) << "a second destroy posts no second quit";
    EXPECT_EQ(tasksCalled, 2);
}

TEST_F(MainWindowTest, CloseButtonEndsTheLoopLikeEscape)
{
    SDL_Event close {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event carries the main window's SDL ID to name the window it is meant for.
    close.window.windowID = SDL_GetWindowID(plat::GetSdlWindow(GetMainWindow()));
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_FALSE(plat::IsWindow(GetMainWindow()));
    EXPECT_NE(plat::GetSdlWindow(GetMainWindow()), nullptr) << "kept until the program releases it";
}

TEST_F(MainWindowTest, ActivationReachesTheInputDevicesOnceTheyExist)
{
    // Only queues the event; its effect shows after the next PumpMessages.
    const auto pushFocus = [](SDL_WindowEventID id) {
        SDL_Event focus {};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = id;
        focus.window.windowID = SDL_GetWindowID(plat::GetSdlWindow(GetMainWindow()));
        SDL_PushEvent(&focus);
    };
    pushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(GetInputDevices().windowActive, 0) << "ignored before the input devices exist";

    ASSERT_TRUE(CreateInputDevices());
    pushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpMessages();
    EXPECT_EQ(GetInputDevices().windowActive, 1);
    pushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpMessages();
    EXPECT_EQ(GetInputDevices().windowActive, 0);
}

TEST_F(MainWindowTest, FailingInputDevicesShowTheirOneMessageAndStopStartUp)
{
    plat::input::SetDeviceCreationFails(plat::input::DeviceKind::Keyboard, true);
    testing::internal::CaptureStderr();
    const int result = InitGame();
    const std::string printed = testing::internal::GetCapturedStderr();
    // The switch outlives this test, so it is put back before the checks.
    plat::input::SetDeviceCreationFails(plat::input::DeviceKind::Keyboard, false);

    EXPECT_EQ(result, 0);
    const std::string expected
        = reinterpret_cast<const char*>(u8"エラー: "
                                        u8"「DirectInputの初期化に失敗しました。\nキーボートまたはマウスが\n"
                                        u8"接続されていない可能性があります。」\n");
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    const std::string caption = reinterpret_cast<const char*>(u8"エラー: ");
    // The first and the last place of the caption are the same only when it was printed once.
    EXPECT_EQ(printed.find(caption), printed.rfind(caption)) << "exactly one box";
}

TEST_F(MainWindowTest, StartUpLinksTheContextAndSetsTheVirtualScreen)
{
    ASSERT_EQ(InitGame(), 1);
    const SystemContext& context = GetSystemContext();
    EXPECT_EQ(context.window, GetMainWindow());
    EXPECT_EQ(context.inputDevices, &GetInputDevices());
    EXPECT_EQ(context.screenWidth, 1280);
    EXPECT_EQ(context.screenHeight, 720);
    EXPECT_EQ(GetFrameClock().period, 1.0f);
    EXPECT_NE(GetTaskPool(), nullptr);
}

} // namespace
