/*
 * Turns SDL events and termination signals into messages in one process-wide queue and hands them
 * to window procedures. A loop calls GetMessage, or PeekMessage to look without removing, and
 * passes the record to DispatchMessage, which goes through SendMessage to the procedure. Both
 * readers first drain SDL, giving each event to the input layer before translating it. Quit is
 * kept as a flag beside the queue rather than in it, which is how it comes out last.
 */
#include "platform/os/window_message.h"

#include "platform/input/input_events.h"
#include "platform/os/window.h"

#include <SDL.h>
#include <csignal>
#include <deque>

namespace plat {
namespace {

struct MessageQueue {
    std::deque<MessageRecord> messages;
    bool quitPosted = false;
    int exitCode = 0;
};

MessageQueue& Queue()
{
    static MessageQueue queue;
    return queue;
}

// The one thing the signal handler touches: a handler may not safely use the deque or SDL, so the
// work waits for TakeSystemEvents.
volatile std::sig_atomic_t terminationRequested = 0;

void RequestTermination(int)
{
    terminationRequested = 1;
}

void PostClose(Window* window)
{
    PostMessage(window, Message::Close, 0, 0);
}

// The messages an SDL event stands for.
void Translate(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        ForEachWindow(PostClose);
        return;
    }
    if (event.type != SDL_WINDOWEVENT)
        return;
    Window* window = FindWindow(event.window.windowID);
    if (!window)
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostMessage(window, Message::Activate, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PostMessage(window, Message::Activate, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostClose(window);
        break;
    default:
        break;
    }
}

void TakeSystemEvents()
{
    // Cleared before posting, so a signal that arrives meanwhile is kept for the next pass.
    // Several signals between two passes give one Close per window.
    if (terminationRequested) {
        terminationRequested = 0;
        ForEachWindow(PostClose);
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        input::ProcessEvent(event);
        Translate(event);
    }
    RefitWindowFrames();
}

// Drops messages whose window has been destroyed since they were queued.
void DropDeadMessages(MessageQueue& queue)
{
    // Only the front is checked; dead messages further back go once they reach it.
    while (!queue.messages.empty() && !IsWindow(queue.messages.front().window))
        queue.messages.pop_front();
}

bool NextMessage(MessageRecord* out)
{
    MessageQueue& queue = Queue();
    DropDeadMessages(queue);
    if (!queue.messages.empty()) {
        *out = queue.messages.front();
        return true;
    }
    // The flag stays set here, so PeekMessage reports Quit again on each call until GetMessage
    // takes it.
    if (queue.quitPosted) {
        *out = MessageRecord { nullptr, Message::Quit, static_cast<std::uintptr_t>(queue.exitCode), 0 };
        return true;
    }
    return false;
}

} // namespace

std::intptr_t DefWindowProc(Window* window, Message message, std::uintptr_t, std::intptr_t)
{
    if (message == Message::Close)
        DestroyWindow(window);
    return 0;
}

std::intptr_t SendMessage(Window* window, Message message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!IsWindow(window))
        return 0;
    const WindowProc proc = GetWindowProc(window);
    return proc ? proc(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

void PostMessage(Window* window, Message message, std::uintptr_t wParam, std::intptr_t lParam)
{
    Queue().messages.push_back(MessageRecord { window, message, wParam, lParam });
}

void PostQuitMessage(int exitCode)
{
    MessageQueue& queue = Queue();
    queue.quitPosted = true;
    queue.exitCode = exitCode;
}

bool PeekMessage(MessageRecord* out)
{
    TakeSystemEvents();
    return NextMessage(out);
}

bool GetMessage(MessageRecord* out)
{
    TakeSystemEvents();
    while (!NextMessage(out)) {
        // With a null event SDL only waits and leaves the event queued for TakeSystemEvents. The
        // 10 ms limit also bounds how long a termination request goes unnoticed.
        if (SDL_WasInit(SDL_INIT_EVENTS))
            SDL_WaitEventTimeout(nullptr, 10);
        else
            SDL_Delay(10);
        TakeSystemEvents();
    }
    MessageQueue& queue = Queue();
    if (out->message == Message::Quit) {
        queue.quitPosted = false;
        return false;
    }
    // NextMessage copied the front without removing it, and nothing has touched the queue since,
    // so this pops that same message.
    queue.messages.pop_front();
    return true;
}

std::intptr_t DispatchMessage(const MessageRecord& message)
{
    if (message.message == Message::Quit)
        return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

void CatchTerminationSignals()
{
    struct sigaction action { };
    action.sa_handler = RequestTermination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ResetMessageQueue()
{
    Queue() = MessageQueue {};
}

} // namespace plat
