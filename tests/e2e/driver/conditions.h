#pragma once

#include "game_view.h"
#include "replay_run.h"

#include <string>

// The conditions the runs wait on, each read from the game's own state (game_view.h).
namespace e2e {

// The title's prompt waits for Z; the title's entries take Up, Down and Z.
Condition TitlePrompt();
Condition TitleMenu();
// The main script is `name` (slot 0); a talk script `name` runs (slot 1).
Condition MainScript(const std::string& name);
Condition TalkRunning(const std::string& name);
// The quest flow is in `state` (SceneFlowState).
Condition FlowState(int state);
// The field scene is in town (no quest).
Condition InTown();
// In town, the flow idle, no talk, the input free and the player standing: the town's
// main script may still run.
Condition TownFree();
// In a quest with the input free.
Condition QuestFree();
// No fade runs and the status window is not sliding: a frame shows the scene as it stands.
Condition ScreenSettled();
// A menu takes keys.
Condition MenuOpen();
// The board or the save screen is open and browsing.
Condition BoardOpen();
Condition SaveScreenOpen();
// Neither the board nor the save screen is open.
Condition NoScreen();
// The title's save/load screen has loaded a slot.
Condition SlotLoaded();
// The file of the slot (1 to 50) exists under save/.
Condition SlotFileWritten(int slot);
// The player swings its sword.
Condition PlayerSwings();
// A live monster stands within `distance` of the player.
Condition MonsterWithin(float distance);
// Never holds: the last step of a run that the program's own end finishes.
Condition ProgramEnded();

// Entry `entry` (cTitleScene::Entry) of the title: Down to it, then Z. Ends once the title
// acts on it.
ReplayRun& ChooseOnTitle(ReplayRun& run, int entry);
// Quest `quest` (0 to 39) on the board: to its row and page, then Z. Ends once the board
// asks whether to go.
ReplayRun& PickQuest(ReplayRun& run, int quest);
// Slot `slot` (1 to 50) on the save screen: to its row and page, then Z. Ends once the
// screen saves, loads or asks.
ReplayRun& PickSlot(ReplayRun& run, int slot);

} // namespace e2e
