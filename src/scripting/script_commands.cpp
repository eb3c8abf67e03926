// The effects of the script commands, and the table that binds them to their opcodes by name.
// The commands that act on the field's characters and map are in field_commands.cpp.
#include "scripting/script_commands.h"

#include "graphics/camera.h"
#include "graphics/texture_handle.h"
#include "scripting/field_commands.h"
#include "scripting/flag_tables.h"
#include "scripting/scenario_player.h"
#include "scripting/script_format.h"
#include "scripting/script_owner.h"
#include "scripting/script_tables.h"
#include "sound/sound_manager.h"
#include "sound/sound_tables.h"
#include "ui/fade_overlay.h"
#include "world/progress_record.h"

#include <array>
#include <cstring>
#include <limits>

namespace {

using Ops = ScriptOperands;
using Player = cScenarioPlayer;

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kScaleUnit = 1000.0f; // scales are given in thousandths

// This and the next two accessors each read a different field of an operand and check neither its
// index nor its kind; a handler must ask for what its command really carries.
std::int32_t Value(const Ops& o, int i)
{
    return o.op[i].value;
}

float Real(const Ops& o, int i)
{
    return o.op[i].real;
}

const char* Text(const Ops& o, int i)
{
    return o.op[i].text;
}

// Takes operands 0 to 2, which is why the camera commands that also need a frame count read it
// from operand 3.
dx::Vec4 PointOf(const Ops& o)
{
    return { Real(o, 0), Real(o, 1), Real(o, 2), 1.0f };
}

// A camera tween of no frames would never finish (the camera would keep its start and the
// scene would count it as running for ever): it takes one frame and ends on its target.
std::int32_t TweenFrames(std::int32_t frames)
{
    return frames > 0 ? frames : 1;
}

ProgressRecord& Progress()
{
    return GetProgressRecord();
}

// The first three operators work on bits and then test for non-zero, so they are not logical: 1
// and 2 are both non-zero, yet kIfAnd gives false because 1 & 2 is 0. An unknown operator gives
// false, which makes If take its jump.
bool Compare(std::int32_t a, std::int32_t op, std::int32_t b)
{
    switch (op) {
    case script::kIfOr:
        return (a | b) != 0;
    case script::kIfAnd:
        return (a & b) != 0;
    case script::kIfXor:
        return (a ^ b) != 0;
    case script::kIfNotEqual:
        return a != b;
    case script::kIfEqual:
        return a == b;
    case script::kIfLess:
        return a < b;
    case script::kIfGreater:
        return a > b;
    case script::kIfLessOrEqual:
        return a <= b;
    case script::kIfGreaterOrEqual:
        return a >= b;
    default:
        return false;
    }
}

// Arithmetic wraps at 32 bits; a division by 0 or of the most negative value by -1 leaves
// the variable as it was, as does an unknown operator.
std::int32_t Combine(std::int32_t current, std::int32_t op, std::int32_t v)
{
    // The sums run on unsigned values because signed overflow is undefined: 2147483647 plus 1
    // becomes -2147483648.
    const auto a = static_cast<std::uint32_t>(current);
    const auto b = static_cast<std::uint32_t>(v);
    switch (op) {
    case script::kAssignSet:
        return v;
    case script::kAssignAdd:
        return static_cast<std::int32_t>(a + b);
    case script::kAssignSubtract:
        return static_cast<std::int32_t>(a - b);
    case script::kAssignMultiply:
        return static_cast<std::int32_t>(a * b);
    case script::kAssignDivide:
        // These are the two divisions C++ leaves undefined. The others round toward zero, so -7 /
        // 2 gives -3.
        if (v == 0 || (current == std::numeric_limits<std::int32_t>::min() && v == -1))
            return current;
        return current / v;
    default:
        return current;
    }
}

// Passes on the null that Layer returns for an index outside the range, so each caller must test
// it before use.
cCharLayer* LayerSprite(Player& p, std::int32_t index)
{
    cMenuButton* button = p.Layer(index);
    return button ? &button->layer : nullptr;
}

// Flow and variables.

void Nothing(Player&, const Ops&)
{
}

// Only stores the count; Waiting holds the script in the following frames. A new Wait replaces
// what is left of an old one, and 0 or less does not hold at all.
void Wait(Player& p, const Ops& o)
{
    p.waitCounter = Value(o, 0);
}

void End(Player& p, const Ops&)
{
    p.EndScript();
}

// The jump is taken when the comparison fails. With kIfLess, 3 and 5 leave the position alone and
// the script runs on into the next statement, while 5 and 3 continue at operand 3.
void If(Player& p, const Ops& o)
{
    if (!Compare(Value(o, 0), Value(o, 1), Value(o, 2)))
        p.position = o.op[3].position;
}

// The target counts from the code base, like position itself. A backward target makes a loop,
// which RunStatements cuts off for the frame if it never yields.
void Goto(Player& p, const Ops& o)
{
    p.position = o.op[0].position;
}

void Assign(Player& p, const Ops& o)
{
    // Checked here because the array is indexed directly below, without the guards of ReadVariable
    // and WriteVariable.
    const std::int32_t index = Value(o, 0);
    if (index < 0 || index >= Player::kVariableCount)
        return;
    p.variables[index] = Combine(p.variables[index], Value(o, 1), Value(o, 2));
}

// Uses the operand's variable number, not its value, as the destination; WriteVariable drops a
// number outside the range.
void Write(Player& p, const Ops& o, int operand, std::int32_t value)
{
    p.WriteVariable(o.op[operand].variable, value);
}

// Text, layers, picture and transition.

void ShowName(Player& p, const Ops& o)
{
    p.ShowName(Text(o, 0));
}

void ShowMessage(Player& p, const Ops& o)
{
    p.ShowMessage(Text(o, 0));
}

void SetLayerImage(Player& p, const Ops& o)
{
    p.SetLayerImage(Value(o, 0), Text(o, 1));
}

void ShowLayer(Player& p, const Ops& o)
{
    p.ShowLayer(Value(o, 0), Text(o, 1), Value(o, 2), Value(o, 3), Value(o, 4));
}

void MoveLayer(Player& p, const Ops& o)
{
    if (cCharLayer* layer = LayerSprite(p, Value(o, 0)))
        layer->MoveTo(static_cast<float>(Value(o, 1)), static_cast<float>(Value(o, 2)), Value(o, 3));
}

void FadeLayer(Player& p, const Ops& o)
{
    if (cCharLayer* layer = LayerSprite(p, Value(o, 0)))
        layer->StartFade(Value(o, 1), Value(o, 2), Value(o, 3));
}

void SetLayerAlpha(Player& p, const Ops& o)
{
    // The cast keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255.
    if (cCharLayer* layer = LayerSprite(p, Value(o, 0)))
        layer->SetAlphaByte(static_cast<std::uint8_t>(Value(o, 1)));
}

void Transition(Player& p, const Ops& o)
{
    // Operand 0 is not read; the frame count and the mask name are operands 1 and 2.
    p.StartTransition(Value(o, 1), Text(o, 2));
}

void SetPicture(Player& p, const Ops& o)
{
    p.SetPicture(Text(o, 0));
}

void ClearLayer(Player& p, const Ops& o)
{
    p.ClearLayer(Value(o, 0));
}

void WaitLayer(Player& p, const Ops& o)
{
    // The index is checked here because Waiting uses it unchecked. Only one layer can be waited
    // for: a second WaitLayer replaces the first, and an index out of range leaves an earlier wait
    // in place.
    if (p.Layer(Value(o, 0)))
        p.layerWait = Value(o, 0);
}

void SetLayerScale(Player& p, const Ops& o)
{
    cCharLayer* layer = LayerSprite(p, Value(o, 0));
    // Without a sprite the command has no effect and the scale is not remembered for an image set
    // later.
    if (!layer || !layer->HasSprite())
        return;
    // A value of 1500 becomes 1.5, applied alike to both axes.
    const float scale = static_cast<float>(Value(o, 1)) / kScaleUnit;
    layer->SetScaleX(scale);
    layer->SetScaleY(scale);
}

void ScaleLayer(Player& p, const Ops& o)
{
    if (cCharLayer* layer = LayerSprite(p, Value(o, 0)))
        layer->StartScale(static_cast<float>(Value(o, 1)) / kScaleUnit,
            static_cast<float>(Value(o, 2)) / kScaleUnit, Value(o, 3));
}

void SetLayerRotation(Player& p, const Ops& o)
{
    cCharLayer* layer = LayerSprite(p, Value(o, 0));
    if (layer && layer->HasSprite())
        layer->SetRotation(static_cast<float>(Value(o, 1)));
}

void RotateLayer(Player& p, const Ops& o)
{
    if (cCharLayer* layer = LayerSprite(p, Value(o, 0)))
        layer->StartRotation(static_cast<float>(Value(o, 1)), static_cast<float>(Value(o, 2)), Value(o, 3));
}

void MirrorLayer(Player& p, const Ops& o)
{
    cMenuButton* button = p.Layer(Value(o, 0));
    // The rectangle is built from the size of the image, so a layer without one cannot be
    // mirrored.
    if (!button || !button->image)
        return;
    const int w = button->image->width;
    const int h = button->image->height;
    if (Value(o, 1) == 0)
        button->layer.SetUVRect(0, 0, w, h);
    else
        button->layer.SetUVRect(w, 0, 0, h);
}

void SetMessageFrame(Player& p, const Ops& o)
{
    p.messageWindow.SetFrameImage(Text(o, 0));
}

void ShowMessageWindow(Player& p, const Ops& o)
{
    p.ShowMessageWindow(Value(o, 0));
}

void ReleaseMessageFrame(Player& p, const Ops&)
{
    p.messageWindow.ReleaseFrameImage();
}

// The owner's camera.

void SetCameraEye(Player& p, const Ops& o)
{
    if (p.owner && p.owner->currentCamera)
        p.owner->currentCamera->position = PointOf(o);
}

void SetCameraRotation(Player& p, const Ops& o)
{
    if (p.owner && p.owner->currentCamera)
        p.owner->currentCamera->rotation = PointOf(o);
}

// Starts the tween and returns; a script that must not run ahead of the camera follows it with
// WaitCamera.
void MoveCameraEye(Player& p, const Ops& o)
{
    if (p.owner)
        p.owner->MoveCameraTo(TweenFrames(Value(o, 3)), PointOf(o));
}

void TurnCamera(Player& p, const Ops& o)
{
    if (p.owner)
        p.owner->TurnCameraTo(TweenFrames(Value(o, 3)), PointOf(o));
}

void SetLookPoint(Player& p, const Ops& o)
{
    if (!p.owner)
        return;
    p.owner->lookAtPoint = PointOf(o);
    // The lock stays on until ClearLookPoint sets it back to 0.
    p.owner->lookAtLocked = 1;
}

void WaitCamera(Player& p, const Ops&)
{
    // Only a request: Waiting tests the owner's tweens and clears the flag once they have
    // finished, or at once when there is no owner.
    p.waitCamera = true;
}

void FieldTweenTo(Player& p, const Ops& o)
{
    if (p.owner)
        p.owner->TurnCameraToPoint(TweenFrames(Value(o, 3)), PointOf(o));
}

void ClearLookPoint(Player& p, const Ops&)
{
    if (p.owner)
        p.owner->lookAtLocked = 0;
}

void FieldTurnCommand(Player& p, const Ops& o)
{
    if (p.owner)
        p.owner->TurnCharaToChara(Value(o, 0), Value(o, 1), Value(o, 2));
}

void FieldTurnCommand2(Player& p, const Ops& o)
{
    if (p.owner)
        p.owner->TurnCharaToCamera(Value(o, 0), Value(o, 1));
}

void SetMapFolder(Player& p, const Ops& o)
{
    if (p.owner)
        p.owner->SetMapFolder(Value(o, 0));
}

void FieldCommandA(Player& p, const Ops&)
{
    if (p.owner)
        p.owner->PlaceCameraBehindPlayer();
}

void FieldProgressCommand(Player& p, const Ops&)
{
    if (p.owner)
        p.owner->RecoverPlayer();
}

// Ending and chaining.

void Chain(Player& p, const char* name)
{
    // At most 259 bytes are copied, so the last byte of the zeroed buffer stays as the terminator,
    // and strncpy fills the rest with zeros, so no tail of a longer text remains. Being a copy,
    // the name outlives the script that gave it.
    std::strncpy(p.systemText, name, Player::kTextBytes - 1);
    // The next script is not started here: the flag tells the holder, once done is set, that
    // systemText names a successor.
    p.chain = true;
    p.EndScript();
}

void ChainScript(Player& p, const Ops& o)
{
    Chain(p, Text(o, 0));
}

void ChainScript2(Player& p, const Ops& o)
{
    // Differs from ChainScript in taking the name from operand 1; operand 0 is not read.
    Chain(p, Text(o, 1));
}

void EndQuest(Player& p, const Ops& o)
{
    // Indexed by operand 0, so the order is part of the script format: 0 is the banner, 1 a failed
    // quest, 2 a cleared one. Any other kind leaves the scene state alone, but the script still
    // ends.
    constexpr std::int32_t kStates[] = { kSceneStartBanner, kSceneQuestFailed, kSceneQuestCleared };
    const std::int32_t kind = Value(o, 0);
    if (p.owner && kind >= 0 && kind < static_cast<std::int32_t>(std::size(kStates)))
        p.owner->state = kStates[kind];
    p.EndScript();
}

// Choices, sub-screens and fades.

void ClearChoices(Player& p, const Ops&)
{
    // OpenChoiceMenu skips empty texts, so zeroing them removes the answers. Texts otherwise stay
    // from one menu to the next and would show up again.
    std::memset(p.choiceTexts, 0, sizeof p.choiceTexts);
}

void SetChoice(Player& p, const Ops& o)
{
    const std::int32_t index = Value(o, 0);
    // An index outside 0 to 4 is dropped. Gaps are allowed: texts in slots 0 and 2 alone give a
    // menu of two items.
    if (index >= 0 && index < Player::kChoiceCount)
        std::strncpy(p.choiceTexts[index], Text(o, 1), Player::kTextBytes - 1);
}

void OpenChoice(Player& p, const Ops&)
{
    // The menu itself is made by ChoiceMode from the next update on. This relies on modeStep being
    // 0, which the sub-screen modes restore when they finish.
    p.mode = kScriptModeChoice;
}

void GetChoice(Player& p, const Ops& o)
{
    // GetCounter and a yes/no question write the same field, so a script must fetch its choice
    // before running either.
    Write(p, o, 0, p.choiceValue);
}

// The sign of step sets the direction: FadeOut passes 255 and FadeIn -255. A non-zero white
// selects opaque white, 0 opaque black. The script is not held meanwhile; WaitFade does that.
void StartScreenFade(std::int32_t white, std::int32_t frames, float step)
{
    GetFadeOverlay().StartFade(step, frames, white != 0 ? 0xFFFFFFFFu : 0xFF000000u);
}

void FadeOut(Player&, const Ops& o)
{
    StartScreenFade(Value(o, 0), Value(o, 1), 255.0f);
}

void FadeIn(Player&, const Ops& o)
{
    StartScreenFade(Value(o, 0), Value(o, 1), -255.0f);
}

void OpenSaveLoad(Player& p, const Ops&)
{
    // SaveMode has the owner store its state in the progress record before it makes the screen, so
    // the screen finds current data there.
    p.mode = kScriptModeSave;
}

void OpenQuestSelect(Player& p, const Ops&)
{
    // StartQuest stores statementStart + 2 as the place to resume, so this command must stay two
    // bytes long and be the last one executed before the board opens: opened at 40, the talk
    // resumes at 42.
    p.mode = kScriptModeQuestSelect;
}

void ShowSystemMessage(Player& p, const Ops& o)
{
    // Shares systemText with Chain and AskYesNo, so each overwrites the text of the other;
    // SystemMessageMode zeroes it after the message has closed.
    std::strncpy(p.systemText, Text(o, 0), Player::kTextBytes - 1);
    p.mode = kScriptModeSystemMessage;
}

void AskYesNo(Player& p, const Ops& o)
{
    // Only the question is given here. The answers come from choiceTexts, so SetChoice must have
    // filled them before, and the result ends up in choiceValue for GetChoice.
    std::strncpy(p.systemText, Text(o, 0), Player::kTextBytes - 1);
    p.mode = kScriptModeYesNo;
}

void WaitFade(Player& p, const Ops&)
{
    // With no fade running this still costs an update, because WaitFadeMode only switches back to
    // run mode and leaves the statements to the update after it.
    p.mode = kScriptModeWaitFade;
}

// The owner scene's words and flags.

void SetSceneWord(Player& p, const Ops& o)
{
    // Serves two commands, SetSceneWord and SetSceneWordB. StartQuest sets the same field to 1.
    if (p.owner)
        p.owner->inQuest = Value(o, 0);
}

void SetSceneState18(Player& p, const Ops&)
{
    // Changes the scene state only; unlike EndQuest, it does not end the script.
    if (p.owner)
        p.owner->state = kSceneBackToMainScript;
}

void SetSceneFlagC(Player& p, const Ops& o)
{
    // In a state other than kSceneIdle the request is dropped, not kept for later.
    if (p.owner && p.owner->state == kSceneIdle)
        p.owner->inputLocked = Value(o, 0) != 0;
}

void SetFieldImage(Player& p, const Ops& o)
{
    if (p.owner)
        p.owner->ShowSky(Value(o, 0));
}

void SetSceneMode(Player& p, const Ops& o)
{
    if (!p.owner)
        return;
    const bool set = Value(o, 0) != 0;
    p.owner->sceneMode = set;
    // Only a request to the status window: non-zero asks it to slide out, 0 to slide in.
    p.owner->statusWindow.state = set ? cStatusWindow::kSlideOutRequested : cStatusWindow::kSlideInRequested;
}

void SetSceneFlagA(Player& p, const Ops&)
{
    if (p.owner)
        p.owner->quitToTitle = 1;
}

void GetSceneFlagB(Player& p, const Ops& o)
{
    // Without an owner the variable keeps its old value instead of becoming 0.
    if (p.owner)
        Write(p, o, 0, p.owner->scriptFlag);
}

void SetSceneFlagB(Player& p, const Ops& o)
{
    // Stored as 0 or 1, whatever non-zero value the script gives. StartQuest sets it back to 0.
    if (p.owner)
        p.owner->scriptFlag = Value(o, 0) != 0;
}

// The progress record.

void GetLoadedFlag(Player& p, const Ops& o)
{
    Write(p, o, 0, Progress().data.loadedFlag);
}

void ClearLoadedFlag(Player&, const Ops&)
{
    Progress().data.loadedFlag = 0;
}

void GetProgressWordB(Player& p, const Ops& o)
{
    // StartQuest zeroes this count and remainingTargets, so both start afresh with a quest chosen
    // on the board.
    Write(p, o, 0, Progress().killCount);
}

void GetProgressWordA(Player& p, const Ops& o)
{
    Write(p, o, 0, Progress().remainingTargets);
}

void ClearProgressWordA(Player&, const Ops&)
{
    Progress().remainingTargets = 0;
}

void SetScreenTone(Player& p, const Ops& o)
{
    p.SetScreenTone(Value(o, 0));
}

void SetTint(Player&, const Ops& o)
{
    Progress().tintSwitch = Value(o, 0) != 0;
}

void SetProgressFlagB(Player&, const Ops& o)
{
    Progress().secondFlag = Value(o, 0) != 0;
}

// Guards the quest array for the two handlers below, which do nothing for a number outside it;
// GetQuestClearCount then leaves its variable unwritten.
bool IsQuest(std::int32_t quest)
{
    return quest >= 0 && quest < kQuestSlotCount;
}

void UnlockQuest(Player&, const Ops& o)
{
    if (IsQuest(Value(o, 0)))
        Progress().data.quests[Value(o, 0)].unlocked = 1;
}

void GetQuestClearCount(Player& p, const Ops& o)
{
    if (IsQuest(Value(o, 0)))
        Write(p, o, 1, Progress().data.quests[Value(o, 0)].clearCount);
}

void FindFreeFlagA(Player& p, const Ops& o)
{
    // The leading :: picks the global function and not this handler of the same name. Operand 0
    // goes in as its argument, and the result lands in the variable of operand 1.
    Write(p, o, 1, ::FindFreeFlagA(Progress(), Value(o, 0)));
}

void SetFlagsA(Player&, const Ops& o)
{
    ::SetFlagsA(Progress(), Value(o, 0));
}

void FindFreeFlagB(Player& p, const Ops& o)
{
    Write(p, o, 1, ::FindFreeFlagB(Progress(), Value(o, 0)));
}

void SetNextFlagB(Player&, const Ops& o)
{
    ::SetNextFlagB(Progress(), Value(o, 0));
}

void GetGold(Player& p, const Ops& o)
{
    Write(p, o, 0, Progress().status.gold);
}

void AddGold(Player&, const Ops& o)
{
    Progress().status.gold = GoldAfterAdding(Progress().status.gold, Value(o, 0));
}

void SubGold(Player&, const Ops& o)
{
    // Widened to 64 bits before the sign changes, because the negative of -2147483648 does not fit
    // in 32 bits. A negative operand turns into an addition: -50 passes 50.
    Progress().status.gold = GoldAfterAdding(Progress().status.gold, -std::int64_t { Value(o, 0) });
}

bool IsEquipment(std::int32_t index)
{
    return index >= 0 && index < kEquipmentCount;
}

void GetCounter(Player& p, const Ops& o)
{
    const std::int32_t index = Value(o, 0);
    // An index outside the table reads as -1, which is also written to the variable, so a script
    // can tell it from a level of 0.
    const std::int32_t level = IsEquipment(index) ? Progress().data.equipmentLevels[index] : -1;
    // Kept here as well as in the variable, because GetPrice and the "@v" of a message read
    // choiceValue.
    p.choiceValue = level;
    Write(p, o, 1, level);
}

void IncCounter(Player&, const Ops& o)
{
    const std::int32_t index = Value(o, 0);
    if (!IsEquipment(index))
        return;
    std::int32_t& level = Progress().data.equipmentLevels[index];
    // Unsigned addition makes the step past 2147483647 wrap to -2147483648 instead of being
    // undefined.
    level = static_cast<std::int32_t>(static_cast<std::uint32_t>(level) + 1u);
}

void GetPrice(Player& p, const Ops& o)
{
    // Takes no index of its own: it prices whatever choiceValue holds, so GetCounter has to run
    // first, with no choice or question in between.
    Write(p, o, 0, PriceOf(p.choiceValue));
}

// Music and sound effects.

void PlayBgm(Player&, const Ops& o)
{
    const std::int32_t row = Value(o, 0);
    // A row outside the table is ignored, so the music that is playing goes on.
    if (row >= 0 && row < kBgmFileCount)
        GetSoundManager().PlayBgm(g_bgmFileTable[row], Value(o, 1));
}

void FadeOutBgm(Player&, const Ops& o)
{
    ::FadeOutBgm(Value(o, 0));
}

void StopBgm(Player&, const Ops&)
{
    ::StopBgm();
}

void PlaySe(Player&, const Ops& o)
{
    const std::int32_t row = Value(o, 0);
    if (row >= 0 && row < kSeFileCount)
        ::PlaySe(g_seFileTable[row]);
}

// clang-format off
constexpr CommandBinding kBindings[] = {
    { "Wait", &Wait }, { "End", &End }, { "ShowName", &ShowName }, { "ShowMessage", &ShowMessage },
    { "Nop3", &Nothing }, { "If", &If }, { "Goto", &Goto }, { "Assign", &Assign },
    { "SetLayerImage", &SetLayerImage }, { "ShowLayer", &ShowLayer }, { "MoveLayer", &MoveLayer },
    { "FadeLayer", &FadeLayer }, { "SetLayerAlpha", &SetLayerAlpha }, { "Transition", &Transition },
    { "SetPicture", &SetPicture }, { "ClearLayer", &ClearLayer }, { "WaitLayer", &WaitLayer },
    { "SetLayerScale", &SetLayerScale }, { "ScaleLayer", &ScaleLayer },
    { "SetLayerRotation", &SetLayerRotation }, { "RotateLayer", &RotateLayer },
    { "MirrorLayer", &MirrorLayer }, { "SetMessageFrame", &SetMessageFrame },
    { "SetCameraEye", &SetCameraEye }, { "SetCameraRotation", &SetCameraRotation },
    { "MoveCameraEye", &MoveCameraEye }, { "TurnCamera", &TurnCamera }, { "SetLookPoint", &SetLookPoint },
    { "WaitCamera", &WaitCamera }, { "FieldTweenTo", &FieldTweenTo }, { "ClearLookPoint", &ClearLookPoint },
    { "FieldTurnCommand", &FieldTurnCommand }, { "ChainScript", &ChainScript },
    { "ClearChoices", &ClearChoices }, { "SetChoice", &SetChoice }, { "OpenChoice", &OpenChoice },
    { "GetChoice", &GetChoice }, { "FadeOut", &FadeOut }, { "FadeIn", &FadeIn },
    { "OpenSaveLoad", &OpenSaveLoad }, { "OpenQuestSelect", &OpenQuestSelect },
    { "SetSceneWord", &SetSceneWord }, { "EndQuest", &EndQuest }, { "ShowSystemMessage", &ShowSystemMessage },
    { "AskYesNo", &AskYesNo }, { "GetLoadedFlag", &GetLoadedFlag }, { "SetSceneState18", &SetSceneState18 },
    { "ClearLoadedFlag", &ClearLoadedFlag }, { "GetProgressWordB", &GetProgressWordB },
    { "SetSceneFlagC", &SetSceneFlagC }, { "WaitFade", &WaitFade }, { "GetProgressWordA", &GetProgressWordA },
    { "SetScreenTone", &SetScreenTone }, { "SetTint", &SetTint }, { "SetFieldImage", &SetFieldImage },
    { "SetMapFolder", &SetMapFolder }, { "FieldCommandA", &FieldCommandA },
    { "ClearProgressWordA", &ClearProgressWordA }, { "SetProgressFlagB", &SetProgressFlagB },
    { "SetSceneMode", &SetSceneMode }, { "ShowMessageWindow", &ShowMessageWindow },
    { "UnlockQuest", &UnlockQuest }, { "FieldTurnCommand2", &FieldTurnCommand2 },
    { "FieldProgressCommand", &FieldProgressCommand }, { "FindFreeFlagA", &FindFreeFlagA },
    { "SetFlagsA", &SetFlagsA }, { "FindFreeFlagB", &FindFreeFlagB }, { "SetNextFlagB", &SetNextFlagB },
    { "GetGold", &GetGold }, { "AddGold", &AddGold }, { "SetSceneFlagA", &SetSceneFlagA },
    { "GetSceneFlagB", &GetSceneFlagB }, { "SetSceneFlagB", &SetSceneFlagB },
    { "GetQuestClearCount", &GetQuestClearCount }, { "SetSceneWordB", &SetSceneWord },
    { "GetCounter", &GetCounter }, { "IncCounter", &IncCounter }, { "GetPrice", &GetPrice },
    { "SubGold", &SubGold }, { "PlayBgm", &PlayBgm }, { "FadeOutBgm", &FadeOutBgm }, { "StopBgm", &StopBgm },
    { "PlaySe", &PlaySe }, { "ReleaseMessageFrame", &ReleaseMessageFrame }, { "ChainScript2", &ChainScript2 },
};
// clang-format on

// Every named command bound exactly once, by a name of the opcode table. (Function addresses
// are not compared: a constant expression cannot always tell one from null.)
constexpr std::array<CommandHandler, script::kOpcodeCount> BindCommands()
{
    // Starts with null handlers; the second array records which opcodes have been bound, as the
    // handlers themselves are not compared.
    std::array<CommandHandler, script::kOpcodeCount> table {};
    std::array<bool, script::kOpcodeCount> bound {};
    auto bind = [&](const CommandBinding& binding) {
        const int op = script::FindOpcode(binding.name);
        if (op < 0 || bound[op])
            throw "a binding names no command of the table, or one bound already";
        table[op] = binding.handler;
        bound[op] = true;
    };
    for (const CommandBinding& binding : kBindings)
        bind(binding);
    // Both lists go through the same bound array, so a command listed here and among the field
    // commands is refused too.
    for (const CommandBinding& binding : kFieldCommandBindings)
        bind(binding);
    // A last pass over all opcodes: one with a name but no binding fails the build, and one
    // without a name gets Nothing, so no slot is left unfilled.
    for (int op = 0; op < script::kOpcodeCount; ++op) {
        if (!script::kOpcodeTable[op].name.empty() && !bound[op])
            throw "a command without an effect";
        if (!bound[op])
            table[op] = &Nothing;
    }
    return table;
}

} // namespace

// Being constexpr, this makes BindCommands run in the compiler, which is what turns its checks
// into build errors. The index is the opcode, and a new command needs both a name in the opcode
// table and one binding.
constexpr std::array<CommandHandler, script::kOpcodeCount> kCommandHandlers = BindCommands();
