/*
 * Drives the window layer end to end: SDL events, posted messages and a signal go in, Pump
 * dispatches what waits, and a recording window procedure notes each message before passing it to
 * the default handling. The record and the result of the nested destroy are globals shared by the
 * procedure and the tests, so the fixture resets them before it makes a window. A destroyed window
 * gets no more messages but keeps its SDL window until it is released, and the window system is
 * shut down last. The final tests look at what making a window does to environment variables and
 * heap arenas.
 */
#include "platform/input/event_state.h"
#include "platform/input/input_events.h"
#include "platform/input/key_codes.h"
#include "platform/os/window.h"
#include "platform/os/window_message.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <latch>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Received {
    plat::Message message;
    std::uintptr_t wParam;
};

std::vector<Received> received;
// Stays -1 until the destroy handler has run, then 0 for a refused nested destroy or 1 for one
// that went through.
int destroyAgainResult = -1;

std::intptr_t RecordingProc(
    plat::Window* window, plat::Message message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Noted before anything else, so that messages sent while this one is handled come after it in
    // the record.
    received.push_back({ message, wParam });
    if (message == plat::Message::Destroy) {
        // A destroy from inside the destroy handler must not recurse.
        destroyAgainResult = plat::DestroyWindow(window) ? 1 : 0;
        plat::PostQuitMessage(7);
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

int Count(plat::Message message)
{
    int n = 0;
    for (const Received& r : received)
        n += r.message == message;
    return n;
}

// Dispatches every waiting message; returns the exit code once Quit comes, else -1.
int Pump()
{
    plat::MessageRecord message {};
    // Peeking first lets the loop end with -1 when nothing waits. GetMessage returns false for
    // Quit, whose wParam carries the exit code.
    while (plat::PeekMessage(&message)) {
        if (!plat::GetMessage(&message))
            return static_cast<int>(message.wParam);
        plat::DispatchMessage(message);
    }
    return -1;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Creation itself delivers Create, so the record has to be empty before the window is
        // made.
        received.clear();
        destroyAgainResult = -1;
        plat::ResetMessageQueue();
        window = plat::CreateWindow("表示テスト", 10, 20, 320, 200, RecordingProc);
        ASSERT_NE(window, nullptr);
        plat::ShowWindow(window);
    }
    void TearDown() override
    {
        // Runs also after a failed SetUp, when window is null; ReleaseWindow accepts that.
        plat::ReleaseWindow(window);
        plat::ResetMessageQueue();
        plat::input::ResetEventState();
        plat::ShutdownWindowSystem();
    }

    void PushWindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        event.window.windowID = SDL_GetWindowID(plat::GetSdlWindow(window));
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The close path: Close, default handling destroys, the destroy handler posts Quit.
    void ExpectDefaultClose()
    {
        // Only the destroy handler posts 7, so this code shows that the whole path ran.
        EXPECT_EQ(Pump(), 7);
        EXPECT_EQ(Count(plat::Message::Close), 1);
        EXPECT_EQ(Count(plat::Message::Destroy), 1);
        EXPECT_FALSE(plat::IsWindow(window));
    }

    plat::Window* window = nullptr;
};

TEST_F(WindowTest, CreatedWithItsTitleSizeAndPosition)
{
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, plat::Message::Create);
    SDL_Window* sdl = plat::GetSdlWindow(window);
    // The title must reach SDL as UTF-8, which the u8 literal spells out whatever encoding plain
    // literals have.
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), reinterpret_cast<const char*>(u8"表示テスト"));
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
}

TEST_F(WindowTest, DestroyIsDeliveredOnceAndLaterCallsAreHarmless)
{
    EXPECT_TRUE(plat::DestroyWindow(window));
    EXPECT_EQ(destroyAgainResult, 0);
    EXPECT_FALSE(plat::DestroyWindow(window));
    EXPECT_EQ(Count(plat::Message::Destroy), 1);
    EXPECT_FALSE(plat::IsWindow(window));

    // The SDL window stays for the graphics device until the window is released.
    SDL_Window* sdl = plat::GetSdlWindow(window);
    ASSERT_NE(sdl, nullptr);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);

    int w = 0, h = 0;
    EXPECT_FALSE(plat::MoveWindow(window, 0, 0, 64, 64));
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 320) << "a destroyed window is not moved";
    EXPECT_FALSE(plat::SetWindowFullscreen(window, true));
    // A conversion for a window at 10, 20 would give -5, -14; a refused one leaves the point as it
    // was.
    plat::Point point { 5, 6 };
    EXPECT_FALSE(plat::ScreenToClient(window, &point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 6);
    EXPECT_EQ(plat::SendMessage(window, plat::Message::Activate, 1, 0), 0);
    EXPECT_EQ(Count(plat::Message::Activate), 0);

    EXPECT_EQ(Pump(), 7) << "the destroy handler's quit ends the loop";
}

TEST_F(WindowTest, FocusEventsBecomeActivateWithItsFlag)
{
    Pump(); // whatever the driver sent on show
    // Clearing after the pump leaves just the two pushed events to count; loss comes as wParam 0,
    // gain as 1.
    received.clear();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(Pump(), -1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, plat::Message::Activate);
    EXPECT_EQ(received[0].wParam, 0u);
    EXPECT_EQ(received[1].message, plat::Message::Activate);
    EXPECT_EQ(received[1].wParam, 1u);
}

TEST_F(WindowTest, CloseButtonTakesTheDefaultCloseThatDestroys)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    ExpectDefaultClose();
}

TEST_F(WindowTest, QuitRequestOfTheSystemClosesLikeTheCloseButton)
{
    // This event names no window, yet it must end in a Close message to the one that exists.
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ExpectDefaultClose();
}

TEST_F(WindowTest, TerminationSignalClosesLikeTheCloseButton)
{
    // The handler must be in place before the raise, since the default action of SIGTERM ends the
    // process. The default is restored at the end so that later tests can be terminated as usual.
    plat::CatchTerminationSignals();
    raise(SIGTERM);
    ExpectDefaultClose();
    signal(SIGTERM, SIG_DFL);
}

TEST_F(WindowTest, QuitComesOnlyWhenNoOtherMessageWaits)
{
    plat::PostMessage(window, plat::Message::Activate, 1, 0);
    // Quit is posted between the two others but comes out after both, so two Activate messages are
    // recorded before code 3.
    plat::PostQuitMessage(3);
    plat::PostMessage(window, plat::Message::Activate, 0, 0);
    EXPECT_EQ(Pump(), 3);
    EXPECT_EQ(Count(plat::Message::Activate), 2);
    EXPECT_EQ(Pump(), -1) << "Quit is handed out once";
}

TEST_F(WindowTest, MessagesOfADestroyedWindowAreDropped)
{
    plat::PostMessage(window, plat::Message::Activate, 1, 0);
    plat::DestroyWindow(window);
    // Create and Destroy are already in the record; once it is cleared, an entry could only come
    // from a message dispatched after the destroy, such as the Activate still queued.
    received.clear();
    EXPECT_EQ(Pump(), 7);
    EXPECT_TRUE(received.empty());
}

TEST_F(WindowTest, EveryEventTakenAlsoReachesTheInputLayer)
{
    SDL_Event key {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F2;
    key.key.windowID = SDL_GetWindowID(plat::GetSdlWindow(window));
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    // The focus loss feeds two receivers: it becomes an Activate message and also clears the
    // focused flag of the input state. Both events take effect when Pump reads them from SDL.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_EQ(plat::input::GetEventState().keys[plat::input::kKeyF2], plat::input::kDownBit);
    EXPECT_FALSE(plat::input::GetEventState().focused);
}

TEST_F(WindowTest, FullScreenCoversTheDesktopAndReturns)
{
    const plat::Size desktop = plat::GetDesktopSize();
    SDL_Window* sdl = plat::GetSdlWindow(window);
    ASSERT_TRUE(plat::SetWindowFullscreen(window, true));
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, desktop.width);
    EXPECT_EQ(h, desktop.height);

    ASSERT_TRUE(plat::SetWindowFullscreen(window, false));
    ASSERT_TRUE(plat::MoveWindow(window, 30, 40, 640, 360));
    int x = 0, y = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

TEST(WindowLifetime, ReleasedWindowIsNoLongerFound)
{
    plat::Window* window = plat::CreateWindow("w", 0, 0, 100, 100, nullptr);
    ASSERT_NE(window, nullptr);
    const Uint32 id = SDL_GetWindowID(plat::GetSdlWindow(window));
    EXPECT_EQ(plat::FindWindow(id), window);
    plat::ReleaseWindow(window);
    EXPECT_EQ(plat::FindWindow(id), nullptr);
    EXPECT_EQ(plat::GetSdlWindow(nullptr), nullptr);
    plat::ReleaseWindow(nullptr);
    plat::ShutdownWindowSystem();
}

// The driver's own thread is the game's setting, made without Mesa's note on stderr; one the
// environment chose is left as it is, and so is Mesa's note about it.
TEST(WindowGlDriver, MesaThreadSetQuietlyUnlessTheEnvironmentChoseOne)
{
    // A null input means the variable is unset, and an empty wanted string means it is still unset
    // afterwards. In the second row the thread is set but the existing MESA_DEBUG value stays.
    struct Case {
        const char* thread;
        const char* debug;
        std::string wantThread, wantDebug;
    } cases[] = {
        { nullptr, nullptr, "true", "silent" },
        { nullptr, "flush", "true", "flush" },
        { "false", nullptr, "false", "" },
        { "true", nullptr, "true", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.thread ? c.thread : "-") + " " + (c.debug ? c.debug : "-"));
        // Both variables are arranged before the window is made, because its creation looks at
        // them and fills them in.
        c.thread ? setenv("mesa_glthread", c.thread, 1) : unsetenv("mesa_glthread");
        c.debug ? setenv("MESA_DEBUG", c.debug, 1) : unsetenv("MESA_DEBUG");
        plat::Window* window = plat::CreateWindow("w", 0, 0, 100, 100, nullptr);
        ASSERT_NE(window, nullptr);
        const char* thread = std::getenv("mesa_glthread");
        const char* debug = std::getenv("MESA_DEBUG");
        EXPECT_EQ(thread ? thread : "", c.wantThread);
        EXPECT_EQ(debug ? debug : "", c.wantDebug);
        plat::ReleaseWindow(window);
    }
    unsetenv("mesa_glthread");
    unsetenv("MESA_DEBUG");
    plat::ShutdownWindowSystem();
}


// The number of arenas the heap has made so far.
int HeapArenas()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out)
        return -1;
    // glibc writes one heap element per arena into this XML text, so counting the opening tags
    // counts the arenas.
    malloc_info(0, out);
    std::fclose(out);
    int count = 0;
    // Stepping one character past a match keeps strstr from finding the same one again.
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")); ++at)
        ++count;
    std::free(text);
    return count;
}

// Threads started once a window is made (the driver's) take no heap arena of their own, where
// each would keep what it frees.
TEST(WindowGlDriver, ThreadsStartedAfterAWindowShareTheHeapsArenas)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps heaps of its own";
#endif
    plat::Window* window = plat::CreateWindow("w", 0, 0, 100, 100, nullptr);
    ASSERT_NE(window, nullptr);
    const int before = HeapArenas();
    // Also catches the -1 of a failed count, which would otherwise compare equal to a second
    // failure.
    ASSERT_GT(before, 0);
    constexpr int kThreads = 4;
    std::latch allocated(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&allocated] {
            void* block = std::malloc(4096);
            // All allocate at once, so that none could reuse an arena another let go of.
            allocated.arrive_and_wait();
            std::free(block);
        });
    for (std::thread& t : threads)
        t.join();
    // glibc keeps an arena after its thread has ended, so a new one would still be counted here.
    EXPECT_EQ(HeapArenas(), before);
    plat::ReleaseWindow(window);
    plat::ShutdownWindowSystem();
}

} // namespace
