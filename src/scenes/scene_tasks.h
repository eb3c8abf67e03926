#pragma once

#include "core/task.h"

#include <cstdint>

// The task callbacks of the scenes. Each builds its scene on its first call and steps it
// once a frame; when the scene reports its end, or the task's quit request is set, the
// scene is destroyed (its destructor may start the next scene's task) and the task deletes
// itself. The chain: logo, title, then the game or the quit task; a return to the title
// from the game replays the logo. Start-up runs the first one with CreateTask(3, LogoTask).
std::uint8_t LogoTask(TaskRecord* record);
std::uint8_t TitleTask(TaskRecord* record);
std::uint8_t GameTask(TaskRecord* record);
// On its first call stops the music and destroys the main window, which ends the program;
// its scene never ends, so the task goes only with the quit request at shutdown.
std::uint8_t QuitTask(TaskRecord* record);

// A scene's hand-over as it goes: starts the task it leaves to, when one is set, and clears it.
void HandOverToNextTask(TaskCallback& next);
