/*
 * Steps one running script through the frame: the visuals advance first, a busy transition or a
 * message window that is not idle holds the rest back, and then the current mode gets the frame.
 * In run mode the confirm key and the pending waits are settled before statements execute, until
 * one yields or a limit stops them. Commands steer later frames through shared fields such as
 * mode, layerWait and waitCamera, which this loop reads and clears again. ResetScene empties the
 * presentation but leaves the variables and the loaded code as they are.
 */
#include "scripting/scenario_player.h"

#include "graphics/texture_holders.h"
#include "graphics/texture_manager.h"
#include "platform/os/clock.h"
#include "scripting/script_owner.h"
#include "scripting/script_screen.h"
#include "sound/sound_manager.h"
#include "ui/anm_numbers.h"
#include "world/chara.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kClickSe[] = "se/se_kagemusica_system38.ogg";

} // namespace

cScenarioPlayer::cScenarioPlayer()
{
    ResetScene();
}

cScenarioPlayer::~cScenarioPlayer()
{
    // Cleared first, so that nothing run by the reset can reach the scene through this pointer.
    owner = nullptr;
    ResetScene();
    FreeScript();
}

bool cScenarioPlayer::Start(const char* name)
{
    messageWindow.Open();
    messageWindow.SetVisible(false);
    // The old buffer is freed before name is read, so name must not point into the old script.
    FreeScript();
    statementStart = 0;
    std::snprintf(scriptName, sizeof scriptName, "%s", name);
    return OpenScript(name);
}

void cScenarioPlayer::ResetScene()
{
    endAfterClose = false;
    std::memset(systemText, 0, sizeof systemText);
    std::memset(choiceTexts, 0, sizeof choiceTexts);
    questSelect.reset();
    saveScreen.reset();
    choiceMenu.reset();
    modeStep = 0;
    choiceValue = 0;
    waitCamera = false;
    waitCharas = false;
    done = false;
    chain = false;
    transitionLayer.Release();
    // Slot 0, the frozen screen, and slot 1, the mask, need different release calls; the mask goes
    // back the same way as the picture.
    ReleaseTextureHandle(transitionImages[0]);
    ReleaseAcquiredTexture(transitionImages[1]);
    transitionImages[0] = transitionImages[1] = nullptr;
    pictureLayer.Release();
    ReleaseAcquiredTexture(pictureImage);
    pictureImage = nullptr;
    for (int i = 0; i < kLayerCount; ++i)
        ReleaseLayer(i);
    mode = kScriptModeRun;
    layerWait = -1;
    clickPending = 0;
    waitCounter = 0;
}

void cScenarioPlayer::UpdateLayers()
{
    for (cMenuButton& layer : layers)
        layer.layer.StepFrame();
}

void cScenarioPlayer::Update()
{
    UpdateLayers();
    pictureLayer.StepFrame();
    messageWindow.Update();
    transitionLayer.StepFrame();
    // A Wait does not count down during these frames either, because waitCounter falls only when
    // RunMode is reached.
    if (transitionLayer.busy)
        return;
    if (messageWindow.state != cMessageWindow::kIdle)
        return;
    // Reached only with the window idle, so a script that ended with its window open is not done
    // until the slide is over.
    done = endAfterClose;
    if (done)
        return;
    switch (mode) {
    case kScriptModeRun:
        RunMode();
        break;
    case kScriptModeChoice:
        ChoiceMode();
        break;
    case kScriptModeSave:
        SaveMode();
        break;
    case kScriptModeQuestSelect:
        QuestSelectMode();
        break;
    case kScriptModeSystemMessage:
        SystemMessageMode();
        break;
    case kScriptModeYesNo:
        YesNoMode();
        break;
    case kScriptModeWaitFade:
        WaitFadeMode();
        break;
    default:
        break;
    }
}

void cScenarioPlayer::RunMode()
{
    HandleClick();
    // Waiting comes first in the test so that the counter also falls while a message waits for its
    // key.
    if (Waiting() || clickPending)
        return;
    RunStatements();
}

// The first confirm on a message still typing shows it whole; the next one lets the script
// go on.
void cScenarioPlayer::HandleClick()
{
    if (!clickPending || messageWindow.result != cMessageWindow::kResultConfirm)
        return;
    if (!messageWindow.text.IsComplete()) {
        messageWindow.text.Show();
        messageWindow.name.Show();
        return;
    }
    PlaySe(kClickSe);
    clickPending = 0;
}

// A Wait of n frames holds the script for n whole frames; the counter goes on falling.
bool cScenarioPlayer::Waiting()
{
    // The value before the count-down decides: a counter of 2 holds the calls that see 2 and 1,
    // and the one that sees 0 goes on.
    const std::int32_t frames = waitCounter;
    CountDownFrames(waitCounter);
    if (frames > 0)
        return true;
    if (layerWait != -1) {
        // No range check is needed, as WaitLayer stores only an index that Layer accepts.
        if (layers[layerWait].layer.busy)
            return true;
        layerWait = -1;
    }
    if (waitCamera) {
        if (owner && owner->cameraTweensBusy)
            return true;
        waitCamera = false;
    }
    if (waitCharas) {
        if (CharasBusy())
            return true;
        waitCharas = false;
    }
    return false;
}

// Whether a character of the owner's field is doing anything but standing idle.
bool cScenarioPlayer::CharasBusy() const
{
    if (!owner)
        return false;
    for (const ObjectListEntry& entry : owner->field.charaList)
        if (entry.object && static_cast<const cChara*>(entry.object)->state != kStateIdle)
            return true;
    return false;
}

void cScenarioPlayer::RunStatements()
{
    const std::uint32_t start = plat::TimeGetTime();
    std::int32_t run = 0;
    while (run < kStatementBudget) {
        ++run;
        if (Step() != 0) {
            runningAway_ = false;
            return;
        }
        if ((runningAway_ || run >= kStatementsBeforeTimeLimit)
            && plat::TimeGetTime() - start >= kRunawayMilliseconds)
            break;
    }
    // Set by both ways out of the loop, the budget and the clock; only a yield clears it.
    runningAway_ = true;
    if (!runawayReported_) {
        std::fprintf(stderr,
            "script %s: %d statements without a yield in one frame; the rest waits for the next frame\n",
            scriptName, run);
        // Stays set, so the report appears once per player and not in every runaway frame.
        runawayReported_ = true;
    }
}

cMenuButton* cScenarioPlayer::Layer(int index)
{
    return index >= 0 && index < kLayerCount ? &layers[index] : nullptr;
}

std::int32_t cScenarioPlayer::ReadVariable(int index) const
{
    return index >= 0 && index < kVariableCount ? variables[index] : 0;
}

void cScenarioPlayer::WriteVariable(int index, std::int32_t value)
{
    if (index >= 0 && index < kVariableCount)
        variables[index] = value;
}
