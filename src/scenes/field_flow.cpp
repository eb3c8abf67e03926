// The quest flow of the field scene: one step of its state machine a frame.
#include "content/quest_tables.h"
#include "core/text_utils.h"
#include "graphics/camera.h"
#include "scenes/field_scene.h"
#include "scenes/scene_fade.h"
#include "scenes/yes_no_question.h"
#include "scripting/scenario_player.h"
#include "sound/sound_manager.h"
#include "ui/system_message.h"
#include "world/geometry.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cstdio>

namespace {

constexpr std::int32_t kMusicFadeTicks = 30;
constexpr char kRetryQuestion[] = "リトライしますか？";
constexpr char kRewardSe[] = "se/se_kagemusica_onepoint15.ogg";
constexpr char kRewardText[] = "報酬金　%sＧを\n獲得した！";

ProgressRecord& Progress()
{
    return GetProgressRecord();
}

// Refers into the progress record itself, so a count raised through it is kept there. questIndex
// is used unchecked and must name an entry of quests.
QuestProgress& CurrentQuest()
{
    return Progress().data.quests[Progress().data.questIndex];
}

} // namespace

// Runs one case a call. A case that starts a fade, a banner or a camera tween sets the next state
// at once, and that state waits by polling IsFadeIdle, battleInfo.state or cameraTweensBusy on
// later frames. States without a case, kSceneIdle and kSceneTalk among them, wait for code
// elsewhere, such as TalkTo or CheckDeath, to change the state.
void cFieldScene::StepFlow()
{
    switch (state) {
    case kSceneTalkEnded:
        MoveCameraTo(kTalkCameraFrames, savedCamera.position);
        TurnCameraTo(kTalkCameraFrames, savedCamera.rotation);
        state = kSceneCameraBack;
        break;
    case kSceneCameraBack:
        // Update runs UpdateCameraTweens before StepFlow, so the flag has been refreshed since the
        // tweens back to savedCamera were started. Control stays locked until they end.
        if (!cameraTweensBusy) {
            inputLocked = 0;
            state = kSceneIdle;
        }
        break;
    case kSceneQuestStart:
        FadeOutAllSe();
        FadeOutBgm(kMusicFadeTicks);
        StartFadeToBlack();
        state = kSceneQuestLoad;
        break;
    case kSceneQuestLoad:
        // The script is loaded only once the screen is black, which hides the change of scene.
        if (IsFadeIdle())
            StartQuestScript();
        break;
    case kSceneQuestFadeIn:
        StartFadeFromBlack();
        state = kSceneQuestShown;
        break;
    case kSceneQuestShown:
        if (IsFadeIdle())
            state = kSceneStartBanner;
        break;
    case kSceneStartBanner:
        battleInfo.ShowBanner(cBattleInfo::kQuestStart);
        state = kSceneQuestRunning;
        break;
    case kSceneQuestRunning:
        if (battleInfo.state == cBattleInfo::kIdle) {
            inputLocked = 0;
            state = kSceneIdle;
        }
        break;
    case kSceneQuestFailed:
        // Reached from CheckDeath or from a quest script that cannot be started. Being out of
        // kSceneIdle keeps CheckDeath from firing again while hp is still 0.
        field.DisableCharaAi();
        inputLocked = 1;
        battleInfo.ShowBanner(cBattleInfo::kQuestFailed);
        state = kSceneFailedBanner;
        break;
    case kSceneFailedBanner:
        if (battleInfo.state == cBattleInfo::kIdle) {
            OpenQuestion(kRetryQuestion);
            state = kSceneRetryQuestion;
        }
        break;
    case kSceneRetryQuestion:
        AskToRetry();
        break;
    case kSceneQuestCleared:
        field.DisableCharaAi();
        CurrentQuest().clearCount += 1;
        battleInfo.ShowBanner(cBattleInfo::kQuestCleared);
        state = kSceneClearBanner;
        break;
    case kSceneClearBanner:
        if (battleInfo.state == cBattleInfo::kIdle)
            PayReward();
        break;
    case kSceneReward:
        HoldReward();
        break;
    case kSceneLeaveQuest:
        StartFadeToBlack();
        state = kSceneBackInTown;
        break;
    case kSceneBackInTown:
        if (IsFadeIdle())
            BackInTown();
        break;
    case kSceneBackToMainScript:
        BackToMainScript();
        break;
    case kSceneResumeTalk:
        ResumeTalk();
        break;
    case kSceneTalkFadeIn:
        if (IsFadeIdle())
            state = kSceneTalk;
        break;
    default:
        break;
    }
}

// A quest whose script cannot be started fails as the screen fades in: nothing else would
// ever end it, and the player could never leave it.
void cFieldScene::StartQuestScript()
{
    // Counters are cleared before the new script is created, so whatever that script sets stays.
    ResetQuestState();
    const std::int32_t quest = Progress().data.questIndex;
    const bool started = LoadScript(g_questTable[quest].script);
    // BackInTown turns following off, so a quest start has to turn it on again.
    if (inQuest != 0)
        fieldCamera.followDisabled = 0;
    inputLocked = 1;
    if (started) {
        state = kSceneQuestFadeIn;
        return;
    }
    std::fprintf(stderr, "quest %d: its script \"%s\" cannot be started; the quest fails\n", quest + 1,
        g_questTable[quest].script);
    StartFadeFromBlack();
    state = kSceneQuestFailed;
}

// Called each frame until AskRetry gives something other than -1. 0 means yes and goes through
// kSceneQuestStart again, which loads the quest script anew; any other answer leaves the quest and
// marks the player to come back with 1 hp.
void cFieldScene::AskToRetry()
{
    const std::int32_t answer = AskRetry();
    if (answer == -1)
        return;
    if (answer == 0) {
        state = kSceneQuestStart;
        PlayerStatus& status = Progress().status;
        // CheckDeath reads hp as soon as the state is idle again, so a value left at 0 would fail
        // the new try.
        status.hp = status.maxHp;
        CurrentQuest().playCount += 1;
    } else {
        FadeOutAllSe();
        returnWithOneHp = 1;
        state = kSceneLeaveQuest;
    }
}

// The menu comes once the question has come in; the answer is given once the question has
// gone again.
std::int32_t cFieldScene::AskRetry()
{
    // Steps below 2 belong to AnswerYesNo; 2 means that an answer is kept in retryAnswer while the
    // message closes.
    if (retryStep < 2) {
        retryAnswer = AnswerYesNo(retryStep, retryMenu);
        if (retryAnswer != -1) {
            GetSystemMessage()->Close();
            retryStep = 2;
        }
        return -1;
    }
    if (GetSystemMessage()->IsBusy())
        return -1;
    retryStep = 0;
    return retryAnswer;
}

void cFieldScene::PayReward()
{
    PlaySe(kRewardSe);
    const std::int32_t reward = g_questRewardGold[Progress().data.questIndex];
    // The gold is added before the message shows, and the change to kSceneReward below keeps it
    // from being paid twice.
    Progress().AddGold(reward);
    char digits[kFullWidthNumberSize];
    FormatFullWidthNumber(digits, reward);
    char text[260];
    std::snprintf(text, sizeof text, kRewardText, digits);
    cSystemMessage* message = GetSystemMessage();
    message->SetOffset(0.0f, 0.0f);
    message->SetText(text);
    message->Open();
    holdCounter = 0;
    state = kSceneReward;
}

void cFieldScene::HoldReward()
{
    // The old count is compared, so a limit of 2 would wait on counts 0, 1 and 2 and go on at the
    // fourth call.
    if (holdCounter++ <= kRewardHoldFrames)
        return;
    FadeOutBgm(kMusicFadeTicks);
    holdCounter = 0;
    GetSystemMessage()->Close();
    state = kSceneLeaveQuest;
}

void cFieldScene::BackInTown()
{
    if (inQuest != 0) {
        if (returnWithOneHp) {
            Progress().status.hp = 1;
            returnWithOneHp = 0;
        }
        Progress().tintSwitch = 0;
        Progress().secondFlag = 0;
        fieldCamera.followDisabled = 1;
        inQuest = 0;
    }
    state = kSceneBackToMainScript;
}

void cFieldScene::BackToMainScript()
{
    LoadScript(Progress().data.mainScriptName);
    inputLocked = 1;
    StartFadeFromBlack();
    state = kSceneResumeTalk;
}

// The talk that opened the quest board goes on where it stopped, with the cameras and the
// places as they were (a slot load with the scene mode clear resumes the same way).
void cFieldScene::ResumeTalk()
{
    if (sceneMode) {
        state = kSceneIdle;
        return;
    }
    ProgressRecord& progress = Progress();
    inputLocked = 1;
    CreateScenarioPlayer(scripts, progress.data.talkScriptName, ScriptHolder::kTalkSlot);
    // The scenario player was made anew from the name that TalkTo stored, so it has to be moved to
    // the place where the talk stopped.
    scripts.slots[ScriptHolder::kTalkSlot]->position = progress.data.resumePosition;
    // cameras[0] is the view from before the talk, which kSceneTalkEnded moves back to; cameras[1]
    // is the view put on now.
    savedCamera = progress.data.cameras[0];
    RestoreCamera(progress.data.cameras[1], *currentCamera);
    RestoreTalkPlaces();
    inQuest = 0;
    StartFadeFromBlack();
    state = kSceneTalkFadeIn;
}

// Without a player (the main script has not loaded its map yet) nothing is placed; a talk
// character index that is not another character of the list (a save's word) turns nobody.
void cFieldScene::RestoreTalkPlaces()
{
    if (!player)
        return;
    const PlayerStatus& status = Progress().status;
    // Placed first, because both headings below are worked out from the player's position.
    player->position = status.savedPosition;
    player->rotation = status.savedRotation;
    player->turnTarget = status.savedRotation;
    cChara* partner = Chara(Progress().data.talkCharaIndex);
    if (!partner || partner == player)
        return;
    partner->rotation = HeadingToward(partner->position, player->position);
    player->rotation = HeadingToward(player->position, partner->position);
}
