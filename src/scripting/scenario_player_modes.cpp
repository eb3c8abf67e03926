// The sub-screens that take over a scenario player's frame: the choice menu, the save screen,
// the quest board, the system message, the yes/no question and the wait for a fade.
#include "core/system_context.h"
#include "scripting/scenario_player.h"
#include "scripting/script_owner.h"
#include "scripting/script_screen.h"
#include "ui/fade_overlay.h"
#include "ui/system_message.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cstring>

namespace {

constexpr float kSystemMessageY = -50.0f; // the message stands above the answers
constexpr float kAnswersY = 230.0f;

void OpenSystemMessage(const char* text)
{
    cSystemMessage* message = GetSystemMessage();
    message->SetOffset(0.0f, kSystemMessageY);
    message->SetText(text);
    message->Open();
}

} // namespace

// A menu of the choice texts that are not empty, in order.
void cScenarioPlayer::OpenChoiceMenu(bool forQuestion)
{
    choiceMenu.reset(new cSelectMenu);
    if (forQuestion)
        choiceMenu->SetPosition(0.0f, kAnswersY, 0.0f, 1.0f);
    for (const char* text : choiceTexts)
        if (text[0] != '\0')
            choiceMenu->AddItem(text);
    choiceMenu->Open();
}

void cScenarioPlayer::ChoiceMode()
{
    if (modeStep == 0) {
        OpenChoiceMenu(false);
        modeStep = 1;
        return;
    }
    if (!choiceMenu->Update())
        return;
    choiceValue = choiceMenu->chosen;
    modeStep = 0;
    choiceMenu.reset();
    mode = kScriptModeRun;
}

// Step 0 makes the screen through the owner and builds it, step 1 updates it. True in the
// frame in which it has closed (a screen the owner could not make closes in the next frame);
// the mode then reads it and lets it go.
bool cScenarioPlayer::StepScreen(std::unique_ptr<cScriptScreen>& screen, ScreenFactory make)
{
    if (modeStep == 0) {
        if (owner)
            screen = (owner->*make)();
        if (screen)
            screen->Init();
        modeStep = 1;
        return false;
    }
    if (screen && !screen->Update())
        return false;
    modeStep = 0;
    return true;
}

void cScenarioPlayer::SaveMode()
{
    if (modeStep == 0 && owner)
        owner->StoreToProgress();
    if (!StepScreen(saveScreen, &cScriptOwner::CreateSaveScreen))
        return;
    saveScreen.reset();
    mode = kScriptModeRun;
}

void cScenarioPlayer::QuestSelectMode()
{
    if (!StepScreen(questSelect, &cScriptOwner::CreateQuestSelect))
        return;
    const std::int32_t quest = questSelect ? questSelect->Result() : -1;
    questSelect.reset();
    if (quest == -1)
        mode = kScriptModeRun;
    else
        StartQuest(quest);
}

// The talk that opened the board ends; the scene starts the quest and later resumes the talk
// just after the command that opened the board.
void cScenarioPlayer::StartQuest(std::int32_t quest)
{
    EndScript();
    ProgressRecord& progress = GetProgressRecord();
    progress.data.resumePosition = statementStart + 2;
    progress.killCount = 0;
    progress.remainingTargets = 0;
    if (owner) {
        if (owner->player)
            owner->player->LoadStats();
        owner->scriptFlag = 0;
    }
    progress.data.questIndex = quest;
    if (owner) {
        owner->StoreToProgress();
        owner->state = kSceneQuestStart;
        owner->inQuest = 1;
        owner->DisableFieldCameraFollow();
    }
    mode = kScriptModeEnded;
}

void cScenarioPlayer::SystemMessageMode()
{
    cSystemMessage* message = GetSystemMessage();
    switch (modeStep) {
    case 0:
        OpenSystemMessage(systemText);
        modeStep = 1;
        break;
    case 1:
        if (IsZTriggered()) {
            message->Close();
            modeStep = 2;
        }
        break;
    default:
        if (message->IsBusy())
            break;
        modeStep = 0;
        std::memset(systemText, 0, sizeof systemText);
        mode = kScriptModeRun;
        break;
    }
}

void cScenarioPlayer::YesNoMode()
{
    cSystemMessage* message = GetSystemMessage();
    switch (modeStep) {
    case 0:
        OpenSystemMessage(systemText);
        modeStep = 1;
        break;
    case 1:
        if (!message->IsBusy()) {
            OpenChoiceMenu(true);
            modeStep = 2;
        }
        break;
    case 2:
        if (choiceMenu->Update()) {
            message->Close();
            modeStep = 3;
        }
        break;
    default:
        if (message->IsBusy())
            break;
        choiceValue = choiceMenu->chosen;
        modeStep = 0;
        choiceMenu.reset();
        mode = kScriptModeRun;
        break;
    }
}

void cScenarioPlayer::WaitFadeMode()
{
    if (!GetFadeOverlay().IsBusy())
        mode = kScriptModeRun;
}
