#pragma once

#include <SDL.h>

namespace plat::input {

// Feeds one SDL event into the input layer. The message pump calls it for every event it
// takes, before the window procedure sees the event. Key events build the keyboard state,
// mouse motion, button and wheel events the mouse state, and window focus events decide
// whether the foreground devices may be read. Other events are ignored.
void ProcessEvent(const SDL_Event& e);

// Forgets everything the events built: all keys and buttons up, no pending mouse motion,
// the window counted as focused (as it is when it has just been created).
void ResetEventState();

} // namespace plat::input
