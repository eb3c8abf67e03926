#pragma once

#include <cstdint>

namespace plat {

struct Window;

// The messages a window procedure receives.
enum class Message : std::uint32_t {
    Create = 1, // sent while the window is being created
    Destroy, // sent by DestroyWindow, once per window
    Activate, // wParam 1 = the window gained the input focus, 0 = lost it
    Close, // the close button, or the program was asked to end (SIGINT, SIGTERM)
    Quit, // posted by PostQuitMessage; wParam = exit code; never dispatched
};

using WindowProc
    = std::intptr_t (*)(Window* window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

struct MessageRecord {
    Window* window;
    Message message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// The default handling: Close destroys the window; everything else does nothing. Returns 0.
std::intptr_t DefWindowProc(Window* window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

// Calls the window procedure at once; 0 when the window is destroyed.
std::intptr_t SendMessage(Window* window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

// Queues a message for the window.
void PostMessage(Window* window, Message message, std::uintptr_t wParam, std::intptr_t lParam);

// Asks the message loop to end: Quit is handed out once every other waiting message has been.
void PostQuitMessage(int exitCode);

// Takes the system's pending events (each also goes to the input layer) and looks at the
// next message without removing it: true and *out filled when there is one.
bool PeekMessage(MessageRecord* out);

// Removes the next message, waiting for one if none is there. False when it is Quit.
bool GetMessage(MessageRecord* out);

// Hands a message to its window's procedure; messages of destroyed windows are dropped.
std::intptr_t DispatchMessage(const MessageRecord& message);

// From now on SIGINT and SIGTERM ask every window to close (as its close button would),
// at the next look at the message queue.
void CatchTerminationSignals();

// Drops every queued message and a pending Quit (for tests and a fresh start).
void ResetMessageQueue();

} // namespace plat
