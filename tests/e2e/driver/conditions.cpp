/*
 * Builds the named tests that a run waits on, and the steps that steer it through the title, the
 * board and the save screen. A condition pairs a text with a lambda that looks up the live objects
 * anew at each call, so no pointer is held from one frame to the next. Parameters are captured by
 * value, because the lambdas outlive the call that made them. A step takes two lambdas instead:
 * one gives the keys for a frame, the other tells when the step is done.
 */
#include "conditions.h"

#include "platform/input/key_codes.h"
#include "scenes/field_scene.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "scenes/title_scene.h"
#include "scripting/scenario_player.h"
#include "ui/fade_overlay.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <filesystem>
#include <memory>

namespace e2e {

Condition TitlePrompt()
{
    return { "the title's prompt waits for Z", [] {
                const cTitleScene* title = Title();
                // State 3 covers the prompt and the entries alike; menuState tells them apart, 0
                // here and 3 in TitleEntriesTakeKeys.
                return title && title->state == 3 && title->menuState == 0;
            } };
}

Condition TitleMenu()
{
    return { "the title's entries take keys", [] { return TitleEntriesTakeKeys(); } };
}

Condition MainScript(const std::string& name)
{
    return { "the main script is \"" + name + "\"", [name] {
                const cFieldScene* field = Field();
                return field && name == field->mainScriptName;
            } };
}

Condition TalkRunning(const std::string& name)
{
    // An empty slot reads as "", so an empty name would hold while no talk runs.
    return { "the talk \"" + name + "\" runs", [name] { return ScriptName(1) == name; } };
}

Condition FlowState(int state)
{
    return { "the quest flow is in state " + std::to_string(state), [state] {
                const cFieldScene* field = Field();
                return field && field->state == state;
            } };
}

Condition InTown()
{
    return { "the field is in town", [] {
                const cFieldScene* field = Field();
                return field && field->inQuest == 0;
            } };
}

Condition TownFree()
{
    return { "the player walks free in town", [] {
                const cFieldScene* field = Field();
                return field && field->inQuest == 0 && field->state == kSceneIdle && !field->inputLocked
                    && !Script(1) && field->player && field->player->state == kStateIdle;
            } };
}

Condition QuestFree()
{
    return { "the player fights free in a quest", [] {
                const cFieldScene* field = Field();
                // Unlike TownFree this asks neither for an idle player nor for an empty talk slot,
                // so it also holds in the middle of a swing.
                return field && field->inQuest != 0 && field->state == kSceneIdle && !field->inputLocked
                    && field->player;
            } };
}

Condition ScreenSettled()
{
    return { "the screen has settled", [] {
                const cFieldScene* field = Field();
                // Without a field scene the fade alone decides, so this can hold on the title too.
                return !GetFadeOverlay().IsBusy()
                    && (!field || field->statusWindow.state == cStatusWindow::kIdle);
            } };
}

Condition MenuOpen()
{
    return { "a menu takes keys", [] {
                const cSelectMenu* menu = OpenMenu();
                return menu && MenuTakesKeys(*menu);
            } };
}

Condition BoardOpen()
{
    return { "the quest board browses", [] { return BoardBrowsing(); } };
}

Condition SaveScreenOpen()
{
    return { "the save screen browses", [] { return SaveScreenBrowsing(); } };
}

Condition NoScreen()
{
    // Tests that the screens are gone, not that they have stopped browsing: one that is asking a
    // question still counts as open.
    return { "neither the board nor the save screen is open", [] { return !Board() && !SaveScreen(); } };
}

Condition SlotLoaded()
{
    return { "the title has loaded a slot", [] {
                const cTitleScene* title = Title();
                return title && title->saveLoad && title->saveLoad->loaded == 1;
            } };
}

Condition SlotFileWritten(int slot)
{
    // A file left from an earlier save satisfies this at once; a rewrite shows only in SlotStamp.
    return { "the file of slot " + std::to_string(slot) + " is written",
        [slot] { return std::filesystem::is_regular_file(SlotFilePath(slot)); } };
}

Condition PlayerSwings()
{
    return { "the player swings", [] {
                const cFieldScene* field = Field();
                return field && field->player && SwingsNow(*field->player);
            } };
}

Condition MonsterWithin(float distance)
{
    // The text drops the fraction, so 12.7 reads as 12, while the test compares with the full
    // value.
    return { "a monster is within " + std::to_string(static_cast<int>(distance)) + " of the player",
        [distance] {
            const cChara* monster = NearestMonster();
            return monster && DistanceToPlayer(*monster) <= distance;
        } };
}

Condition ProgramEnded()
{
    return { "the program ends", [] { return false; } };
}

ReplayRun& ChooseOnTitle(ReplayRun& run, int entry)
{
    // Both lambdas share this flag through the pointer, even when they are copied. Without it the
    // step could end before Z was pressed, since menuState also differs from 3 while the prompt
    // waits.
    auto pressed = std::make_shared<bool>(false);
    return run.Step(
        "choose entry " + std::to_string(entry) + " on the title",
        [entry, pressed](const StepFrame& f) {
            // TitleKeys gives Z only with the cursor on the entry, so the flag cannot be set by a
            // press on another one.
            const Keys keys = TitleKeys(entry, f.previous);
            *pressed = *pressed || keys[plat::input::kKeyZ];
            return keys;
        },
        [pressed](const StepFrame&) {
            const cTitleScene* title = Title();
            // A title that has gone counts as done, as the choice may have ended that scene.
            return *pressed && (!title || title->menuState != 3);
        },
        kDefaultStepFrames);
}

ReplayRun& PickQuest(ReplayRun& run, int quest)
{
    // BoardKeys divides the quest by the rows of a page: with 10 rows, quest 23 is page 2, row 3.
    // The previous frame's keys make it leave a frame without keys between two presses.
    return run.Step(
        "pick quest " + std::to_string(quest) + " on the board",
        [quest](const StepFrame& f) { return BoardKeys(quest, f.previous); },
        [](const StepFrame&) {
            const cQuestSelect* board = Board();
            return board && board->state == 5;
        },
        kDefaultStepFrames);
}

ReplayRun& PickSlot(ReplayRun& run, int slot)
{
    // Slots count from 1 but rows from 0; SaveScreenKeys takes off the 1, so callers pass the slot
    // number as it is.
    return run.Step(
        "pick slot " + std::to_string(slot) + " on the save screen",
        [slot](const StepFrame& f) { return SaveScreenKeys(slot, f.previous); },
        [](const StepFrame&) {
            const cSaveLoad* screen = SaveScreen();
            return screen && screen->state >= 5 && screen->state <= 7;
        },
        kDefaultStepFrames);
}

} // namespace e2e
