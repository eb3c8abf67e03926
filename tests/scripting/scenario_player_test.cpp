// The scenario player frame by frame, through the program's own system update: text typing
// and the confirm key, waits, the sub-screens, transitions, and the script holder's slots.
#include "script_fixture.h"

#include <algorithm>
#include <string>

namespace {

using namespace scripttest;

// Steps scripts frame by frame, with or without keys held, and checks in which frame the player
// moves on. Most scripts write a variable right after the command under test, so its value tells
// whether the script has got past that command. Slot 0 holds the main script and slot 1 a talk or
// a second script; both act on the scene in owner and on the global progress record, which the
// tests fill beforehand and read afterwards. Scripts must be registered before Run, and nothing
// executes until the first Frame.
class ScenarioPlayerTest : public ScriptFixture {
protected:
    // Frames until the message window of the slot-0 player has slid in.
    void UntilWindowRests()
    {
        // The condition dereferences the player after each frame, so the slot-0 script must not
        // end before its window has come to rest.
        FramesUntil([this] { return Player()->messageWindow.state == cMessageWindow::kIdle; });
    }
    // An empty slot reads as -999, a value no script here writes, so a wait on a variable keeps
    // counting frames instead of dereferencing null when the player has gone.
    int Var(int index, int slot = 0) { return Player(slot) ? Player(slot)->variables[index] : -999; }
};

TEST_F(ScenarioPlayerTest, ANewPlayerRunsItsFirstStatementsInItsFirstUpdate)
{
    Scripts({ { "t", u8"Assign %0 = 1\nWait 999" } });
    Run("t");
    EXPECT_EQ(Var(0), 0);
    Frame();
    EXPECT_EQ(Var(0), 1);
}

TEST_F(ScenarioPlayerTest, TheNameAppearsAtOnceAndTheMessageTypesOneCharacterEveryTwoFrames)
{
    Scripts({ { "t", u8"ShowName \"アリス\"\nShowMessage \"あいうえおかきくけこ\"\nWait 999" } });
    Run("t");
    Frame();
    const cScenarioPlayer& player = *Player();
    EXPECT_EQ(player.messageWindow.name.visibleCount, 3);
    EXPECT_EQ(player.messageWindow.text.visibleCount, 0);
    for (int f = 2; f <= 24; ++f) {
        Frame();
        // The first character shows in frame 3, (3 - 1) / 2 = 1, and the tenth in frame 21, (21 -
        // 1) / 2 = 10. The last three rounds check that the count then stays at the text's length.
        EXPECT_EQ(player.messageWindow.text.visibleCount, std::min((f - 1) / 2, 10)) << "frame " << f;
    }
}

TEST_F(ScenarioPlayerTest, OneConfirmCompletesTheTextTheNextPlaysTheClickAndGoesOn)
{
    // Twenty characters at two frames each are still being typed when the window has slid in; a
    // shorter text could be complete by then and leave nothing for the first confirm to do.
    Scripts(
        { { "t", u8"ShowMessage \"あいうえおかきくけこさしすせそたちつてと\"\nAssign %0 = 1\nWait 999" } });
    Run("t");
    Frame();
    UntilWindowRests();
    const cGMes& text = Player()->messageWindow.text;
    ASSERT_LT(text.visibleCount, text.cellCount);
    Tap(kKeyZ);
    EXPECT_EQ(text.visibleCount, text.cellCount);
    // The first confirm only completes the text. The player now waits for a click, and neither the
    // sound nor the next statement has come yet.
    EXPECT_EQ(Player()->clickPending, 1);
    EXPECT_EQ(Var(0), 0);
    EXPECT_EQ(SeCount(kClickSe), 0);
    Frame({ kKeyZ });
    EXPECT_EQ(Player()->clickPending, 0);
    EXPECT_EQ(Var(0), 1) << "the script goes on in the frame of the confirm";
    EXPECT_EQ(SeCount(kClickSe), 1);
    // Held down, the key confirms nothing more.
    Frame({ kKeyZ });
    EXPECT_EQ(SeCount(kClickSe), 1);
}

TEST_F(ScenarioPlayerTest, ConfirmsDuringTheSlideInAreNotTaken)
{
    Scripts({ { "t", u8"ShowMessage \"あいうえおかきくけこさしすせそたちつてと\"\nWait 999" } });
    Run("t");
    Frame();
    Tap(kKeyZ);
    const cGMes& text = Player()->messageWindow.text;
    EXPECT_LT(text.visibleCount, text.cellCount);
    EXPECT_NE(Player()->messageWindow.state, cMessageWindow::kIdle);
}

TEST_F(ScenarioPlayerTest, EndWithTheWindowOpenSlidesItOutFirst)
{
    Scripts({ { "t", u8"ShowMessage \"あ\"\nEnd" } });
    Run("t");
    Frame();
    UntilWindowRests();
    // The single character needs no confirm to complete it by now, so this one already carries the
    // script on to End.
    Frame({ kKeyZ });
    ASSERT_NE(Player(), nullptr);
    EXPECT_TRUE(Player()->endAfterClose);
    EXPECT_EQ(FramesUntil([this] { return Player() == nullptr; }), 17);
}

TEST_F(ScenarioPlayerTest, WaitHoldsTheScriptForWholeFrames)
{
    Scripts({ { "t", u8"loop:\n Assign %0 += 1\n Wait 3\n Goto loop" },
        { "zero", u8"loop:\n Assign %0 += 1\n Wait 0\n Goto loop" } });
    Run("t");
    Run("zero", 1);
    std::vector<int> counts;
    std::vector<int> zeros;
    for (int f = 0; f < 10; ++f) {
        Frame();
        counts.push_back(Var(0));
        zeros.push_back(Var(0, 1));
    }
    // Wait 3 holds three frames after the one that ran it: the count rises in frame 1, stands
    // through frames 2 to 4 and rises again in frame 5.
    EXPECT_EQ(counts, (std::vector<int> { 1, 1, 1, 1, 2, 2, 2, 2, 3, 3 }));
    // Wait 0 holds no extra frame but still yields, so the loop makes exactly one round a frame.
    EXPECT_EQ(zeros, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
}

TEST_F(ScenarioPlayerTest, AChoiceOfThreeLeavesTheChosenIndexInAVariable)
{
    Scripts({ { "t", u8R"(
    ClearChoices
    SetChoice 0 "東"
    SetChoice 2 "西"
    SetChoice 4 "南"
    OpenChoice
    GetChoice %1
    Wait 999)" } });
    Run("t");
    Frame();
    Frame();
    cSelectMenu* menu = Player()->choiceMenu.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->count, 3) << "the empty texts are left out";
    Frames(16);
    // This first key does not move the cursor. The two that follow take it from entry 0 to 1 and
    // then to 2.
    Tap(kKeyDown); // shows the cursor
    Tap(kKeyDown);
    Frames(11);
    Tap(kKeyDown);
    Frames(11);
    Frame({ kKeyZ });
    FramesUntil([this] { return Player()->mode == kScriptModeRun; });
    EXPECT_EQ(Player()->choiceMenu, nullptr);
    // The result counts the entries shown, not the SetChoice slots: "南" was set in slot 4 but is
    // the third entry, so the value is 2.
    EXPECT_EQ(Player()->choiceValue, 2);
    // The mode is back to run, but GetChoice itself executes only in the next frame.
    Frame();
    EXPECT_EQ(Var(1), 2);
}

TEST_F(ScenarioPlayerTest, TheYesNoQuestionStandsUnderTheSystemMessageAndCancelIsNo)
{
    Scripts({ { "t", u8R"(
    SetChoice 0 "はい"
    SetChoice 1 "いいえ"
    AskYesNo "記録しますか？"
    GetChoice %1
    Wait 999)" } });
    Run("t");
    Frame();
    Frame();
    cSystemMessage* message = GetSystemMessage();
    EXPECT_EQ(std::string(message->text.text), Game(u8"記録しますか？"));
    // The menu comes later than the message, and only once the message has stopped being busy.
    FramesUntil([this] { return Player()->choiceMenu != nullptr; });
    EXPECT_FALSE(message->IsBusy());
    EXPECT_EQ(Player()->choiceMenu->entries[0].offset[1], 230.0f);
    EXPECT_EQ(message->window.offset[1], -50.0f);
    Frames(16);
    Tap(kKeyX); // shows the cursor
    // With the cursor shown, the second X cancels, which gives the index of the second choice, 1.
    Tap(kKeyX);
    FramesUntil([this] { return Player()->mode == kScriptModeRun; });
    EXPECT_FALSE(message->IsBusy()) << "the answer is taken once the message has gone";
    Frame();
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(std::string(Player()->systemText), Game(u8"記録しますか？")) << "the text is kept";
}

TEST_F(ScenarioPlayerTest, TheSystemMessageClosesOnZAndTheScriptGoesOn)
{
    Scripts({ { "t", u8"ShowSystemMessage \"記録しました。\"\nAssign %0 = 1\nWait 999" } });
    Run("t");
    Frame();
    // Without a key the message stays up however long it is shown, and the script stays behind it.
    Frames(30);
    EXPECT_EQ(Var(0), 0);
    EXPECT_EQ(GetSystemMessage()->window.offset[1], -50.0f);
    Frame({ kKeyZ });
    EXPECT_EQ(Player()->modeStep, 2);
    FramesUntil([this] { return Var(0) == 1; });
    // ShowSystemMessage empties its text when it is done, unlike AskYesNo, which keeps it.
    EXPECT_EQ(Player()->systemText[0], '\0');
}

TEST_F(ScenarioPlayerTest, TheSaveScreenRunsUntilItClosesAfterTheSceneStoredItsPlace)
{
    Scripts({ { "t", u8"OpenSaveLoad\nAssign %0 = 1\nWait 999" } });
    std::strcpy(owner->mainScriptName, "town");
    Run("t");
    Frame();
    Frame();
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "CreateSaveScreen", "screen init" }));
    EXPECT_STREQ(GetProgressRecord().data.mainScriptName, "town") << "the place stored first";
    // The screen stays open for these two frames, and the script must not move while it does.
    Frames(2);
    EXPECT_EQ(Var(0), 0);
    Frame();
    EXPECT_EQ(owner->calls.back(), "screen deleted");
    EXPECT_EQ(Player()->mode, kScriptModeRun);
    // Closing the screen only returns the player to run mode; the statement after OpenSaveLoad
    // needs one more frame.
    Frame();
    EXPECT_EQ(Var(0), 1);
}

TEST_F(ScenarioPlayerTest, AScreenTheSceneCannotMakeClosesItsModeInTheNextFrame)
{
    Scripts({ { "t", u8"OpenSaveLoad\nOpenQuestSelect\nAssign %0 = 1\nWait 999" } });
    owner->makeScreens = false;
    Run("t");
    // Seven frames cover both failed screens and the Assign after them. The script must neither
    // hang on a missing screen nor ask the scene twice for it.
    EXPECT_EQ(FramesUntil([this] { return Var(0) == 1; }), 7);
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "CreateSaveScreen", "CreateQuestSelect" }));
    EXPECT_EQ(owner->state, kSceneIdle);
}

TEST_F(ScenarioPlayerTest, AChosenQuestEndsTheTalkAndStartsTheQuestThroughTheScene)
{
    Scripts({ { "t", u8"ShowMessageWindow 1\nAssign %0 = 1\nOpenQuestSelect\nAssign %0 = 2\nWait 999" } });
    owner->questChosen = 4;
    owner->scriptFlag = 1;
    std::strcpy(owner->mainScriptName, "town");
    // The counters and the script flag start away from zero so that their reset by the quest start
    // can be seen.
    GetProgressRecord().killCount = 5;
    GetProgressRecord().remainingTargets = 2;
    Run("t", 1);
    Frame();
    FramesUntil([this] { return Player(1)->mode == kScriptModeQuestSelect && Player(1)->questSelect; });
    // Read while the board is open, when the current statement is OpenQuestSelect; the resume
    // position is checked against it below.
    const std::int32_t statement = Player(1)->statementStart;
    Frames(3);
    cScenarioPlayer* talk = Player(1);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->mode, kScriptModeEnded);
    EXPECT_TRUE(talk->endAfterClose) << "the window slides out first";
    EXPECT_EQ(owner->state, kSceneQuestStart);
    EXPECT_EQ(owner->inQuest, 1);
    EXPECT_EQ(owner->scriptFlag, 0);
    const ProgressRecord& progress = GetProgressRecord();
    EXPECT_EQ(progress.data.questIndex, 4);
    // Two bytes on lies behind the statement's marker 26 26. A scan from there cannot find this
    // command again and stops at the marker of the next statement.
    EXPECT_EQ(progress.data.resumePosition, statement + 2);
    EXPECT_EQ(progress.killCount, 0);
    EXPECT_EQ(progress.remainingTargets, 0);
    EXPECT_STREQ(progress.data.mainScriptName, "town") << "the place stored";
    EXPECT_EQ(owner->calls,
        (std::vector<std::string> {
            "CreateQuestSelect", "screen init", "screen deleted", "DisableFieldCameraFollow" }));
    FramesUntil([this] { return Player(1) == nullptr; });
    EXPECT_EQ(owner->state, kSceneQuestStart) << "not a talk state: the state stays";

    // After the quest the talk resumes just after the command that opened the board.
    Run("t", 1);
    // The position has to be set before the first frame, since the player runs its first
    // statements in its first update.
    Player(1)->position = progress.data.resumePosition;
    Frame();
    // Reaching 2 in a single frame shows that the board did not open again, as it would have held
    // the script.
    EXPECT_EQ(Var(0, 1), 2);
}

TEST_F(ScenarioPlayerTest, ACancelledQuestBoardGoesOnWithTheNextStatement)
{
    Scripts({ { "t", u8"OpenQuestSelect\nAssign %0 = 2\nWait 999" } });
    // The scene gets a name so that a place stored by mistake would show up in the progress
    // record.
    std::strcpy(owner->mainScriptName, "town");
    Run("t");
    FramesUntil([this] { return Var(0) == 2; });
    EXPECT_EQ(owner->state, kSceneIdle);
    EXPECT_STREQ(GetProgressRecord().data.mainScriptName, "") << "nothing stored";
}

TEST_F(ScenarioPlayerTest, WaitFadeHoldsTheScriptUntilTheFadeHasEnded)
{
    Scripts({ { "t",
        u8"FadeOut 0 10\nWaitFade\nAssign %0 = 1\nFadeIn 1 -5\nWaitFade\nAssign %0 = 2\nWait 999" } });
    Run("t");
    Frame();
    // The overlay is busy for 11 updates from the frame of the start; the wait sees it idle
    // in the next frame and the script goes on in the one after.
    EXPECT_EQ(FramesUntil([this] { return Var(0) == 1; }), 13);
    // A fade of a negative length ends too.
    FramesUntil([this] { return Var(0) == 2; }, 5);
}

// A transition with a mask: the frozen screen covers the whole screen, takes its alpha from
// the mask's brightness, and vanishes as the alpha-test reference rises over the frames; the
// script waits exactly that long.
TEST_F(ScenarioPlayerTest, AMaskedTransitionRunsItsFramesOverTheWholeScreen)
{
    Scripts({ { "t", u8"Wait 1\nTransition 0 30 \"sys/mask.png\" 0\nAssign %0 = 1\nWait 999" } });
    Run("t");
    // Frame 1 runs Wait 1, frame 2 is the wait, and frame 3 starts the transition.
    Frames(3);
    const cCharLayer& layer = Player()->transitionLayer;
    ASSERT_TRUE(layer.HasSprite());
    const SpriteSlot& slot = Slot(layer.spriteSlot);
    EXPECT_EQ(slot.width, 1280.0f);
    EXPECT_EQ(slot.height, 720.0f);
    // The copy fills 800 x 600 of a 1024 x 1024 texture, so the quad ends at 800 / 1024 and 600 /
    // 1024 while its sprite spans 1280 x 720.
    EXPECT_FLOAT_EQ(slot.quad()->vertices[0].u, 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(slot.quad()->vertices[1].v, 600.0f / 1024.0f);
    const std::vector<std::uint32_t>& pixels = GetHandleTexture(Player()->transitionImages[0])->pixels();
    ASSERT_EQ(pixels.size(), 1024u * 1024u);
    // The top byte of a pixel is its alpha, and it rises by 32 a pixel along the first row: pixel
    // 3 has 96.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pixels[x] >> 24, 32u * x) << "pixel " << x;
    std::vector<int> references;
    int frames = 0;
    // The limit of 100 frames ends the loop if the script never gets past the transition.
    while (Var(0) == 0 && frames < 100) {
        Frame();
        references.push_back(slot.alphaRef);
        ++frames;
    }
    // Thirty frames of transition, and one more in which the script goes on to the Assign.
    EXPECT_EQ(frames, 31);
    // Equal neighbours pass as sorted; what must not happen is that the reference falls and hidden
    // parts come back.
    EXPECT_TRUE(std::is_sorted(references.begin(), references.end()));
    EXPECT_EQ(references[0], 8);
    EXPECT_EQ(references.back(), 255);
}

TEST_F(ScenarioPlayerTest, AChainFromTheTalkSlotReplacesTheMainScriptAndEndsTheTalk)
{
    Scripts({ { "main", u8"Wait 999" }, { "talk", u8"ChainScript \"follow\"" },
        { "follow", u8"Assign %0 = 1\nWait 999" } });
    Run("main");
    Run("talk", 1);
    owner->state = kSceneTalk;
    Frame();
    ASSERT_NE(Player(), nullptr);
    EXPECT_STREQ(Player()->scriptName, "follow");
    EXPECT_EQ(Player(1), nullptr);
    EXPECT_STREQ(owner->mainScriptName, "follow");
    EXPECT_EQ(owner->state, kSceneTalkEnded);
    // The frame of the chain is checked for the replacement alone; the follow-up's statement is
    // looked for after this one.
    Frame();
    EXPECT_EQ(Var(0), 1);
}

TEST_F(ScenarioPlayerTest, AChainWithTheWindowOpenStartsTheFollowUpOnceTheWindowHasSlidOut)
{
    Scripts({ { "main", u8"ShowMessageWindow 1\nWait 20\nChainScript \"follow\"" },
        { "follow", u8"Assign %0 = 1\nWait 999" } });
    Run("main");
    FramesUntil([this] { return Player()->endAfterClose; });
    // The same 17 frames as for End. The condition reads the name through the player, so slot 0
    // must not be empty after any of these frames.
    EXPECT_EQ(FramesUntil([this] { return std::string(Player()->scriptName) == "follow"; }), 17);
}

TEST_F(ScenarioPlayerTest, ATalkThatEndsReturnsTheSceneFromTheTalkStateOnly)
{
    Scripts({ { "talk", u8"End" } });
    // The talk state has to change when the talk ends, while 5 stands for another state and has to
    // stay as it is.
    for (const std::int32_t state : { std::int32_t { kSceneTalk }, std::int32_t { 5 } }) {
        owner->state = state;
        Run("talk", 1);
        Frame();
        EXPECT_EQ(Player(1), nullptr);
        EXPECT_EQ(owner->state, state == kSceneTalk ? kSceneTalkEnded : 5);
    }
}

// A talk resumed after a quest can end before the scene is back in the talk state; the talk
// state then finds no talk script and returns as from a talk.
TEST_F(ScenarioPlayerTest, TheTalkStateWithoutATalkScriptEnds)
{
    Scripts({ { "main", u8"Wait 999" } });
    Run("main");
    owner->state = kSceneTalk;
    Frame();
    EXPECT_EQ(owner->state, kSceneTalkEnded);
}

TEST_F(ScenarioPlayerTest, AScriptLoopingWithoutAYieldDoesNotFreezeTheFrame)
{
    Scripts(
        { { "loop", u8"loop:\n Goto loop" }, { "count", u8"loop:\n Assign %0 += 1\n Wait 0\n Goto loop" } });
    Run("loop");
    Run("count", 1);
    Frames(3);
    EXPECT_EQ(Var(0, 1), 3) << "the other slot runs every frame";
    // The looping script is only cut off for the frame, not ended: its player is still in the
    // slot.
    EXPECT_NE(Player(), nullptr);
}

} // namespace
