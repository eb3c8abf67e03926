// The quest flow of the field scene frame by frame, through the game task and the program's
// own system update, with small scripts: the start of a quest, death and the retry question,
// the clear and its reward, the return to the main script, talks and their resumption.
#include "content/quest_tables.h"
#include "game_scene_fixture.h"
#include "graphics/camera.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "world/geometry.h"
#include "world/player.h"

#include <string>

namespace {

using namespace scenetest;

constexpr char kRewardSe[] = "se/se_kagemusica_onepoint15.ogg";
constexpr char kTalkSe[] = "se/se_kagemusica_system23.ogg";

// The town: map/stand.dat (the player facing a villager 12 ahead, character 1, whose talk
// is the quest board), quest 1 unlocked.
constexpr std::u8string_view kStart = u8"UnlockQuest 0\nChainScript \"town\"";
constexpr std::u8string_view kTown = u8"LoadMap \"map/stand.dat\"\nSetCharaTalkScript 1 \"board\"\nEnd";
// The board's talk: the quest selection, then a message that waits where the talk resumes.
constexpr std::u8string_view kBoard = u8"ShowName \"ガルド\"\nOpenQuestSelect\nAssign %0 = 7\n"
                                      u8"ShowMessage \"よくやった！報酬は受け取ったな。\"\nEnd";
// Quest 1: the duel map (a pumpkin of enemy row 1 just in front of the player, a target);
// cleared once no target is left.
constexpr std::u8string_view kQuest
    = u8"SetSceneMode 0\nPushPair 1 1\nLoadMap \"map/duel.dat\"\n"
      u8"fight:\nWait 1\nGetProgressWordA %1\nIf %1 != 0 else won\nGoto fight\n"
      u8"won:\nEndQuest 2";

class FieldFlowTest : public GameSceneFixture {
protected:
    std::vector<Member> Members() const override
    {
        std::vector<Member> m = GameSceneFixture::Members();
        m.push_back({ "map/duel.dat", fieldtest::FixtureMap("duel") });
        return m;
    }

    void StartTown(std::u8string_view quest = kQuest)
    {
        Scripts({ { "start", kStart }, { "town", kTown }, { "board", kBoard }, { "quest/quest1", quest } });
        StartGame();
        // The player lands from 5 above the floor.
        ASSERT_TRUE(Until([this] { return Hero() && Hero()->state == kStateIdle; }, 60));
    }

    cPlayer* Hero() { return Scene().player; }
    ProgressRecord& Progress() { return GetProgressRecord(); }
    const cQuestSelect* Board()
    {
        const cScenarioPlayer* talk = Script(1);
        return talk ? static_cast<const cQuestSelect*>(talk->questSelect.get()) : nullptr;
    }

    // Z to the villager in front, then quest 1 chosen on the board that its talk opens; the
    // frame ends with the quest chosen.
    void ChooseQuest()
    {
        Frame({ kKeyZ });
        ASSERT_EQ(Scene().state, kSceneTalk);
        ASSERT_TRUE(Until([this] { return Board() && Board()->state == 1; }));
        Frame();
        Frame({ kKeyZ });
        ASSERT_TRUE(Until([this] { return Board() && Board()->state == 5; }));
        Answer(true, [this] { return Board() ? Board()->questionMenu : nullptr; });
        ASSERT_TRUE(Until([this] { return Scene().inQuest == 1; }, 300));
    }

    // Through the start of quest 1 to its state 0.
    void EnterQuest()
    {
        ChooseQuest();
        ASSERT_TRUE(Until([this] { return Scene().state == kSceneIdle; }, 400));
    }

    // The player hit for far more than its HP: knocked down, then dying.
    void Kill()
    {
        CharaStatus killer = Hero()->status;
        killer.attack = 100000;
        Hero()->invincibleFrames = 0;
        Hero()->SetHitBy(&killer);
        Hero()->TakeDamage({ 0, 0, 1, 1 });
        Hero()->SetHitBy(nullptr);
    }

    // Confirms the message of the script in `slot` once it has typed out.
    void Confirm(int slot)
    {
        ASSERT_TRUE(Until([&] {
            const cScenarioPlayer* p = Script(slot);
            return p && p->clickPending && p->messageWindow.state == cMessageWindow::kIdle
                && p->messageWindow.text.IsComplete();
        }));
        Tap(kKeyZ);
    }

    // Frames until the state, counting them.
    int FramesInto(std::int32_t state, int limit = 600)
    {
        int n = 0;
        while (Scene().state != state && n < limit) {
            Frame();
            ++n;
        }
        EXPECT_EQ(Scene().state, state) << "still waiting after " << limit << " frames";
        return n;
    }
};

TEST_F(FieldFlowTest, TheGameSceneStartsTheScriptStartInSlotZero)
{
    Scripts({ { "start", u8"Assign %0 = 1\nWait 999" } });
    StartGame();
    ASSERT_NE(Script(), nullptr);
    EXPECT_STREQ(Script()->scriptName, "start");
    EXPECT_STREQ(Scene().mainScriptName, "start");
    EXPECT_EQ(Var(0), 1) << "run by the field scene's first update, on the game scene's second frame";
    EXPECT_EQ(Scene().currentCamera, &GetCameras()[1]);
    EXPECT_NE(Scene().skySprite.spriteSlot, -1);
    EXPECT_EQ(Scene().skySprite.texture, Scene().skyTextures[0]) << "the black sky";
    EXPECT_EQ(Slot(Scene().skySprite.spriteSlot).priority, 10) << "behind the 3D pass";
    EXPECT_EQ(GetItemDropper().ItemList(), &Scene().field.itemList);
}

TEST_F(FieldFlowTest, AScriptAskingForTheTitleEndsTheGameAndTheLogoFollows)
{
    Scripts({ { "start", u8"SetSceneFlagA\nAssign %0 += 1\nWait 0\nAssign %0 += 1\nWait 999" } });
    StartGame();
    EXPECT_EQ(Scene().quitToTitle, 1);
    Frame();
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->state, 4);
    EXPECT_EQ(Var(0), 1) << "the field is not updated any more";
    Frame();
    EXPECT_EQ(TaskSlot(0).callback, nullptr) << "the game task has ended";
    EXPECT_EQ(TaskSlot(1).callback, &LogoTask);
}

TEST_F(FieldFlowTest, ScriptsOpenTheSaveScreenAndTheQuestBoardOfTheScenes)
{
    Scripts({ { "start", u8"OpenSaveLoad\nAssign %0 = 1\nOpenQuestSelect\nAssign %0 = 2\nWait 999" } });
    StartGame();
    Frame();
    const auto* save = dynamic_cast<const cSaveLoad*>(Script()->saveScreen.get());
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->mode, cSaveLoad::kSaveMode);
    ASSERT_TRUE(Until([save] { return save->state == 1; }));
    Tap(kKeyX);
    ASSERT_TRUE(Until([this] { return Var(0) == 1 && Script()->questSelect; }));
    const auto* board = dynamic_cast<const cQuestSelect*>(Script()->questSelect.get());
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(Until([board] { return board->state == 1; }));
    Tap(kKeyX);
    ASSERT_TRUE(Until([this] { return Var(0) == 2; }));
    EXPECT_EQ(Scene().state, kSceneIdle) << "cancelled";
}

// Choosing a quest: the talk ends, the screen fades to black, the quest's script starts, the
// screen fades in, the start banner shows and the input unlocks when it has gone.
TEST_F(FieldFlowTest, AQuestStartsWithAFadeItsScriptAndTheStartBanner)
{
    StartTown();
    Progress().data.equipmentLevels[0] = 2;
    ChooseQuest();
    EXPECT_EQ(Hero()->status.skillLevel, 2) << "the player took the record's statistics at the choice";
    EXPECT_EQ(Scene().state, kSceneQuestLoad) << "state 4 ran in the frame of the choice";
    EXPECT_TRUE(GetFadeOverlay().IsBusy());
    EXPECT_EQ(Scene().fieldCamera.followDisabled, 1);
    EXPECT_EQ(Progress().data.quests[0].playCount, 1);
    Progress().killCount = 3;
    Scene().scriptFlag = 1;

    const int fade = FramesInto(kSceneQuestFadeIn);
    EXPECT_GE(fade, 30);
    EXPECT_STREQ(Scene().mainScriptName, g_questTable[0].script);
    ASSERT_NE(Script(), nullptr);
    EXPECT_STREQ(Script()->scriptName, "quest/quest1");
    EXPECT_EQ(Progress().killCount, 0) << "the quest's counters reset";
    EXPECT_EQ(Scene().scriptFlag, 0);
    EXPECT_EQ(Scene().fieldCamera.followDisabled, 0) << "the follow camera on in a quest";
    EXPECT_EQ(Scene().inputLocked, 1);

    Frame();
    EXPECT_EQ(Scene().state, kSceneQuestShown);
    EXPECT_TRUE(GetFadeOverlay().IsBusy()) << "fading in";
    FramesInto(kSceneQuestRunning);
    EXPECT_NE(Scene().battleInfo.state, cBattleInfo::kIdle) << "the start banner";
    EXPECT_EQ(Scene().inputLocked, 1);
    const int banner = FramesInto(kSceneIdle);
    EXPECT_GT(banner, 60);
    EXPECT_EQ(Scene().battleInfo.state, cBattleInfo::kIdle);
    EXPECT_EQ(Scene().inputLocked, 0) << "unlocked once the banner has gone";
    ASSERT_NE(Hero(), nullptr);
    EXPECT_NE(Hero()->weapon, nullptr) << "the quest's map with the sword";
}

TEST_F(FieldFlowTest, DeathWaitsForTheIdleStateThenAsksToRetry)
{
    StartTown();
    ChooseQuest();
    FramesInto(kSceneQuestRunning);
    Kill();
    FramesInto(kSceneIdle);
    EXPECT_LE(Progress().status.hp, 0) << "no death check while the banner runs";
    Frame();
    EXPECT_EQ(Scene().state, kSceneFailedBanner) << "the failed banner in the same update";
    EXPECT_EQ(Scene().inputLocked, 1);
    for (const ObjectListEntry& e : Scene().field.charaList)
        EXPECT_EQ(static_cast<cChara*>(e.object)->aiKind, 0) << "the monsters stop";
    FramesInto(kSceneRetryQuestion);
    EXPECT_EQ(std::string(GetSystemMessage()->text.text), scripttest::Game(u8"リトライしますか？"));
    EXPECT_EQ(GetSystemMessage()->window.offset[1], -50.0f);
}

TEST_F(FieldFlowTest, RetryingRefillsHpCountsAPlayAndStartsTheQuestAgain)
{
    StartTown();
    EnterQuest();
    Kill();
    FramesInto(kSceneRetryQuestion);
    Answer(true, [this] { return Scene().retryMenu; });
    FramesInto(kSceneQuestLoad);
    EXPECT_EQ(Progress().status.hp, Progress().status.maxHp);
    EXPECT_EQ(Progress().data.quests[0].playCount, 2);
    EXPECT_EQ(Scene().retryMenu, nullptr);
    EXPECT_FALSE(GetSystemMessage()->IsBusy()) << "the question has gone";
    FramesInto(kSceneQuestRunning);
    EXPECT_NE(Scene().battleInfo.state, cBattleInfo::kIdle) << "the start banner again";
    ASSERT_NE(Hero(), nullptr);
    EXPECT_EQ(Hero()->status.hp, Progress().status.maxHp) << "a new player on the quest's map";
}

TEST_F(FieldFlowTest, AQuestWhoseScriptCannotBeStartedFailsSoThatThePlayerCanLeaveIt)
{
    Scripts({ { "start", kStart }, { "town", kTown }, { "board", kBoard } }); // no quest/quest1
    StartGame();
    ASSERT_TRUE(Until([this] { return Hero() && Hero()->state == kStateIdle; }, 60));
    testing::internal::CaptureStderr();
    ChooseQuest();
    FramesInto(kSceneFailedBanner);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("quest 1: its script \"quest/quest1\" cannot be started"), std::string::npos)
        << reported;
    EXPECT_TRUE(GetFadeOverlay().IsBusy()) << "fading in to the failed banner";
    FramesInto(kSceneRetryQuestion);
    Answer(false, [this] { return Scene().retryMenu; });
    FramesInto(kSceneTalk);
    EXPECT_EQ(Scene().inQuest, 0) << "back in town";
    EXPECT_STREQ(Scene().mainScriptName, "town");
    EXPECT_EQ(Progress().data.quests[0].clearCount, 0);
}

TEST_F(FieldFlowTest, DecliningTheRetryReturnsToTownWithOneHp)
{
    StartTown();
    EnterQuest();
    Progress().tintSwitch = 1;
    Progress().secondFlag = 1;
    Kill();
    FramesInto(kSceneRetryQuestion);
    Answer(false, [this] { return Scene().retryMenu; });
    FramesInto(kSceneLeaveQuest);
    EXPECT_EQ(Scene().returnWithOneHp, 1);
    FramesInto(kSceneResumeTalk);
    EXPECT_EQ(Progress().status.hp, 1);
    EXPECT_EQ(Scene().inQuest, 0);
    EXPECT_EQ(Progress().tintSwitch, 0);
    EXPECT_EQ(Progress().secondFlag, 0);
    EXPECT_EQ(Scene().fieldCamera.followDisabled, 1);
    EXPECT_STREQ(Scene().mainScriptName, "town") << "back to the main script";
    FramesInto(kSceneTalk);
    ASSERT_NE(Hero(), nullptr);
    EXPECT_EQ(Hero()->status.hp, 1) << "in town with exactly 1 HP";
}

// The last target dies: the clear banner, the reward's sound, gold and message held for 122
// frames, the fade to black, then the main script again and the talk resumed.
TEST_F(FieldFlowTest, TheLastTargetsDeathClearsTheQuestAndPaysItsReward)
{
    StartTown();
    EnterQuest();
    ASSERT_EQ(Progress().remainingTargets, 1);
    const std::int32_t gold = Progress().status.gold;
    cChara* monster = Scene().Chara(1);
    ASSERT_NE(monster, nullptr);
    monster->status.hp = 1;
    monster->status.goldReward = 0; // its coin, which the player may pick up, adds nothing
    Frame({ kKeyZ });
    ASSERT_TRUE(Until([this] { return Scene().state == kSceneClearBanner; }, 120))
        << "the swing kills the monster, the quest script ends the quest";
    EXPECT_EQ(Progress().remainingTargets, 0);
    EXPECT_EQ(Progress().data.quests[0].clearCount, 1);
    EXPECT_NE(Scene().battleInfo.state, cBattleInfo::kIdle) << "the clear banner";
    const int rewardSounds = SeCount(kRewardSe);

    FramesInto(kSceneReward);
    EXPECT_EQ(SeCount(kRewardSe), rewardSounds + 1);
    EXPECT_EQ(Progress().status.gold, gold + g_questRewardGold[0]);
    EXPECT_EQ(
        std::string(GetSystemMessage()->text.text), scripttest::Game(u8"報酬金　１００Ｇを\n獲得した！"));
    EXPECT_EQ(GetSystemMessage()->window.offset[1], 0.0f);
    const int hold = FramesInto(kSceneLeaveQuest);
    EXPECT_EQ(hold, 122) << "the reward message holds";
    EXPECT_TRUE(GetSystemMessage()->IsBusy()) << "closing";
    Frame();
    EXPECT_TRUE(GetFadeOverlay().IsBusy()) << "the fade to black";
    FramesInto(kSceneResumeTalk);
    EXPECT_STREQ(Script()->scriptName, "town");
}

TEST_F(FieldFlowTest, ClearingAddsTheRewardUpToTheGoldLimit)
{
    StartTown(u8"EndQuest 2");
    Progress().status.gold = 999950;
    ChooseQuest();
    FramesInto(kSceneReward);
    EXPECT_EQ(Progress().status.gold, 999999);
}

// After the quest the talk that opened the board goes on just after the board's command, the
// player where it stood and facing the villager, and both cameras as they were.
TEST_F(FieldFlowTest, TheInterruptedTalkResumesWhereItStopped)
{
    StartTown(u8"LoadMap \"map/duel.dat\"\nEndQuest 2");
    Hero()->position = { 90, 0, 100, 1 };
    const Camera& camera = *Scene().currentCamera;
    const dx::Vec4 beforeTalk = camera.position;
    ChooseQuest();
    // The talk has moved the camera toward the villager; the choice keeps the camera of
    // before the talk first and the one of the talk second.
    const dx::Vec4 duringTalk = camera.position;
    ASSERT_NE(duringTalk.z, beforeTalk.z);
    const ProgressData data = Progress().data;
    EXPECT_EQ(data.cameras[0].position.x, beforeTalk.x);
    EXPECT_EQ(data.cameras[0].position.z, beforeTalk.z);
    EXPECT_EQ(data.cameras[1].position.x, duringTalk.x);
    EXPECT_EQ(data.cameras[1].position.z, duringTalk.z);
    EXPECT_STREQ(data.talkScriptName, "board");
    EXPECT_EQ(data.talkCharaIndex, 1);
    EXPECT_STREQ(data.mainScriptName, "town");
    EXPECT_EQ(Progress().status.savedPosition.x, 90.0f);
    FramesInto(kSceneTalkFadeIn);
    ASSERT_NE(Script(1), nullptr);
    EXPECT_STREQ(Script(1)->scriptName, "board");
    EXPECT_EQ(Script(1)->position, data.resumePosition);
    // The camera of the talk again, and the one to go back to after it.
    EXPECT_EQ(camera.position.x, duringTalk.x);
    EXPECT_EQ(camera.position.z, duringTalk.z);
    EXPECT_EQ(camera.rotation.y, data.cameras[1].rotation.y);
    EXPECT_EQ(Scene().savedCamera.position.x, beforeTalk.x);
    EXPECT_EQ(Scene().savedCamera.position.z, beforeTalk.z);
    ASSERT_NE(Hero(), nullptr);
    EXPECT_EQ(Hero()->position.x, 90.0f);
    const cChara* villager = Scene().Chara(1);
    EXPECT_FLOAT_EQ(villager->rotation.y, HeadingToward(villager->position, Hero()->position).y);
    EXPECT_FLOAT_EQ(Hero()->rotation.y, HeadingToward(Hero()->position, villager->position).y);

    FramesInto(kSceneTalk);
    Frame();
    EXPECT_EQ(Var(0, 1), 7) << "the statement after the board's";
    Confirm(1);
    FramesInto(kSceneIdle);
    EXPECT_EQ(Scene().inputLocked, 0);
}

class TalkRestoreTest : public FieldFlowTest {
protected:
    // As after a slot load whose talk resumes (the scene mode clear): the start script hands
    // over to the main script stored, through state 18.
    void LoadWith(std::u8string_view town, std::int32_t talkIndex, const char* talk = "board")
    {
        ProgressData& data = Progress().data;
        data.loadedFlag = 1;
        std::strcpy(data.mainScriptName, "town");
        std::strcpy(data.talkScriptName, talk);
        data.talkCharaIndex = talkIndex;
        Progress().status.savedPosition = { 80, 0, 90, 1 };
        Progress().status.savedRotation = { 0, 1.0f, 0, 1 };
        Scripts({ { "start",
                      u8"GetLoadedFlag %0\nIf %0 != 0 else fresh\nClearLoadedFlag\nSetSceneState18\nEnd\n"
                      u8"fresh:\nEnd" },
            { "town", town }, { "board", kBoard }, { "empty", u8"End" } });
        StartGame();
    }
};

TEST_F(TalkRestoreTest, AMainScriptWithoutAMapYetLeavesThePlayerUnplaced)
{
    LoadWith(u8"Wait 3\nLoadMap \"map/stand.dat\"\nEnd", 1);
    FramesInto(kSceneTalkFadeIn);
    EXPECT_EQ(Hero(), nullptr) << "restored without a player";
    ASSERT_NE(Script(1), nullptr) << "the talk resumes all the same";
    FramesInto(kSceneTalk);
}

TEST_F(TalkRestoreTest, ATalkIndexOutsideTheListTurnsNobody)
{
    for (const std::int32_t index : { 57, -3, 0 }) {
        SCOPED_TRACE(index);
        LoadWith(u8"LoadMap \"map/stand.dat\"\nEnd", index);
        FramesInto(kSceneTalkFadeIn);
        ASSERT_NE(Hero(), nullptr);
        EXPECT_EQ(Hero()->position.x, 80.0f) << "the player placed";
        EXPECT_EQ(Hero()->rotation.y, Progress().status.savedRotation.y) << "and left as saved";
        ShutdownTasks();
        InitTasks();
    }
}

TEST_F(TalkRestoreTest, ATalkThatEndsBeforeTheTalkStateReturnsAsFromATalk)
{
    LoadWith(u8"LoadMap \"map/stand.dat\"\nEnd", 1, "empty");
    FramesInto(kSceneTalkFadeIn);
    FramesInto(kSceneIdle, 120);
    EXPECT_EQ(Scene().inputLocked, 0);
}

TEST_F(TalkRestoreTest, WithTheSceneModeSetTheMainScriptGoesOnLocked)
{
    ProgressData& data = Progress().data;
    data.loadedFlag = 1;
    std::strcpy(data.mainScriptName, "town");
    Scripts({ { "start", u8"GetLoadedFlag %0\nClearLoadedFlag\nSetSceneMode 1\nSetSceneState18\nEnd" },
        { "town",
            u8"LoadMap \"map/stand.dat\"\nWait 5\nSetSceneMode 0\nSetSceneFlagC 0\nAssign %0 = 1\nWait "
            u8"999" } });
    StartGame();
    EXPECT_EQ(Scene().inputLocked, 1) << "locked while the loaded flag is set";
    FramesInto(kSceneIdle);
    EXPECT_EQ(Script(1), nullptr) << "no talk resumed";
    EXPECT_EQ(Scene().inputLocked, 1) << "the script unlocks";
    ASSERT_TRUE(Until([this] { return Var(0) == 1; }));
    EXPECT_EQ(Scene().inputLocked, 0);
}

// A talk: the villager and the player face each other, the camera turns to the villager and
// moves half way to it; when the talk's script ends the camera goes back over 30 frames.
TEST_F(FieldFlowTest, ATalkTurnsTheCameraAndBringsItBackOver30Frames)
{
    Scripts({ { "start", u8"LoadMap \"map/stand.dat\"\nEnd" },
        { "talk", u8"ShowName \"町の人\"\nShowMessage \"いい天気ですね。\"\nEnd" } });
    StartGame();
    ASSERT_TRUE(Until([this] { return Hero() && Hero()->state == kStateIdle; }, 60));
    const Camera& camera = *Scene().currentCamera;
    const dx::Vec4 before = camera.position;
    const int sounds = SeCount(kTalkSe);
    Frame({ kKeyZ });
    ASSERT_EQ(Scene().state, kSceneTalk);
    EXPECT_EQ(Scene().inputLocked, 1);
    EXPECT_EQ(SeCount(kTalkSe), sounds + 1);
    EXPECT_STREQ(Progress().data.talkScriptName, "talk") << "the default talk's name recorded too";
    EXPECT_EQ(Progress().data.talkCharaIndex, 1);
    const cChara* villager = Scene().Chara(1);
    EXPECT_EQ(Scene().savedCamera.position.z, before.z);
    EXPECT_EQ(Scene().cameraMoveTween.end.x, (before.x + villager->position.x) * 0.5f) << "half way";
    Confirm(1);
    EXPECT_NE(camera.position.z, before.z) << "the camera moved toward the villager";
    FramesInto(kSceneCameraBack, 60);
    // The 30 steps of the tween, each applied a frame after it was made: the camera stands
    // where it stood before the talk 31 frames after the step that started the way back, and
    // the tween has gone the frame after.
    const SavedCamera saved = Scene().savedCamera;
    int frames = 0;
    while (camera.position.z != saved.position.z && frames < 60) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(Scene().state, kSceneCameraBack);
    Frame();
    EXPECT_EQ(Scene().state, kSceneIdle);
    EXPECT_EQ(camera.position.x, Scene().savedCamera.position.x);
    EXPECT_EQ(camera.position.z, before.z) << "back where it stood";
    EXPECT_EQ(camera.rotation.y, Scene().savedCamera.rotation.y);
    EXPECT_EQ(Scene().inputLocked, 0);
}

} // namespace
