// Whole-game runs: the program itself (WinMain) in a child process, headless on the
// recording backend with dummy audio, played through its keyboard by runs that wait on the
// game's own state (tests/e2e/driver). The children write the progress record at the
// points the tests look at.
#include "../scenes/slot_fixture.h"
#include "content/quest_tables.h"
#include "driver/child_process.h"
#include "driver/conditions.h"
#include "driver/game_run.h"
#include "driver/memory_reading.h"
#include "driver/nav_grid.h"
#include "driver/play_channel.h"
#include "driver/reading_sampler.h"
#include "driver/town_teller.h"
#include "platform/d3dx/image_decode.h"
#include "platform/input/key_codes.h"
#include "scenes/field_scene.h"
#include "scenes/title_scene.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using namespace e2e;
using namespace plat::input;

// The soak's side of a run played as the soak plays.
struct SoakWatch {
    TownTeller teller; // in the child
    std::vector<SampledReading> readings; // kept by the test
};

// The run's keys, and with a teller what the soak's player tells the soak each frame.
class TellingRun : public KeySource {
public:
    TellingRun(ReplayRun& run, TownTeller* teller, PlayChannel& channel)
        : run_(run)
        , teller_(teller)
        , channel_(channel)
    {
    }

    void NextFrame(Keys& out) override
    {
        run_.NextFrame(out);
        if (teller_)
            teller_->Tell(channel_, channel_.frames.load());
    }

private:
    ReplayRun& run_;
    TownTeller* teller_;
    PlayChannel& channel_;
};

class WholeGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        LinkGameData(dir.path());
        std::filesystem::create_directories(dir / "records");
    }

    // The program in a child process with the run's keys; its exit code, -1 when it ended
    // through a signal or hung. What the child wrote on stderr is in `log`. A run that goes
    // wrong ends itself when a step passes its frame limit, however long its frames take; the
    // watchdog only ends a child that no longer makes frames at all (for `hangSeconds`, and
    // before its first frame for kHangSeconds), and adds where it stood to the log. With
    // `soak`, the run is played as the soak plays: each frame the child also tells what the
    // soak's player tells (its teller), and the test takes the soak's readings at every look.
    int Play(ReplayRun& run, Backend backend = Backend::Recording, double hangSeconds = kHangSeconds,
        SoakWatch* soak = nullptr)
    {
        SharedPlayChannel shared;
        PlayChannel* channel = shared.get();
        if (!channel) {
            log = "no shared memory for the play channel";
            return -1;
        }
        run.TellTo(channel);
        TellingRun keys(run, soak ? &soak->teller : nullptr, *channel);
        ChildProcess child(dir.path(), [&run, &keys, backend] {
            const int result = RunGame(keys, backend);
            return run.Finished() ? result : kRunFailedExit;
        });
        ReadingSampler sampler(*channel, 0.0);
        const double start = MonotonicSeconds();
        const auto look = [&] {
            if (const std::optional<SampledReading> kept = sampler.Look(MonotonicSeconds() - start))
                soak->readings.push_back(*kept);
        };
        const std::optional<std::string> hang = AwaitChild(
            child, *channel, hangSeconds, kHangSeconds, soak ? std::function<void()>(look) : nullptr);
        const int code = child.WaitForExit(hang ? kAbortSeconds : testsupport::kHangGuardSeconds);
        log = child.StderrText();
        if (hang)
            log += "\nthe run hung: " + *hang;
        else if (child.TermSignal() != 0)
            log += "\nthe run ended through signal " + std::to_string(child.TermSignal());
        return code;
    }

    // No frame for this long (the program's start-up, one frame, its shutdown) is a hang, on
    // the busiest machine: the longest frame, a quest's load, takes about 1 s, and 19 s under
    // the sanitizers, on a quiet one.
    static constexpr double kHangSeconds = 300.0;
    // A hung child ends this long at most after the watchdog's signal; then it is killed.
    static constexpr int kAbortSeconds = 30;

    // A step that writes the progress record as `name`, read back by Record.
    static void Keep(ReplayRun& run, const std::string& name)
    {
        run.Do("keep the progress record as " + name,
            [name] { WriteProgressRecord(std::filesystem::path("records") / (name + ".slot")); });
    }

    SaveSlotFile Record(const std::string& name) const
    {
        SaveSlotFile file;
        EXPECT_TRUE(ReadProgressRecord(dir / "records" / (name + ".slot"), file)) << name;
        return file;
    }

    // Every field of the two records but the header's and those `ignored`, as "name: a != b".
    static std::vector<std::string> Differences(
        const SaveSlotFile& a, const SaveSlotFile& b,
        const std::function<bool(const std::string&)>& ignored = [](const std::string&) { return false; })
    {
        std::vector<std::string> out;
        for (const slottest::FieldRow& row : slottest::SlotFieldTable()) {
            if (row.name.starts_with("header.") || ignored(row.name))
                continue;
            if (row.bytes(a) != row.bytes(b))
                out.push_back(
                    row.name + ": " + slottest::Hex(row.bytes(a)) + " != " + slottest::Hex(row.bytes(b)));
        }
        return out;
    }

    // From the title's prompt to the town after the opening, every message answered and
    // every choice taken with its first entry.
    static void NewGame(ReplayRun& run)
    {
        run.WaitUntil(TitlePrompt()).Press(kKeyZ);
        ChooseOnTitle(run, cTitleScene::kNewGame);
        run.AnswerUntil(MainScript("town") && TownFree());
    }

    // From the title's prompt to the town of slot 1: the title's load, the slot, "yes"; `loaded`
    // adds the steps of the frame in which the slot has been read.
    static void LoadSlotOne(
        ReplayRun& run, const std::function<void()>& loaded = [] {})
    {
        run.WaitUntil(TitlePrompt()).Press(kKeyZ);
        ChooseOnTitle(run, cTitleScene::kLoad);
        run.WaitUntil(SaveScreenOpen());
        PickSlot(run, 1);
        run.Choose(0);
        run.WaitUntil(SlotLoaded());
        loaded();
        run.AnswerUntil(MainScript("town") && TownFree());
    }

    // From the town to quest 1 under way: the guild master's talk, the board, "yes".
    static void StartQuestOne(ReplayRun& run)
    {
        run.WalkTo("the guild master", [] { return CharaWithTalkScript("town/board"); });
        run.Press(kKeyZ);
        run.AnswerUntil(BoardOpen());
        PickQuest(run, 0);
        run.Choose(0);
        run.AnswerUntil(QuestFree());
    }

    // From the town to the save screen: the keeper of the records' talk, "yes".
    static void OpenSaveScreen(ReplayRun& run)
    {
        run.WalkTo("the keeper of the records", [] { return CharaWithTalkScript("town/save"); });
        run.Press(kKeyZ);
        run.AnswerUntil(SaveScreenOpen());
    }

    testsupport::TempDir dir;
    std::string log;
};

TEST_F(WholeGameTest, QuestOneIsClearedRewardedAndSavedAndASecondProcessLoadsTheSameRecord)
{
    ReplayRun first;
    NewGame(first);
    Keep(first, "new-game");
    StartQuestOne(first);
    Keep(first, "quest-start");
    // A death is answered with a retry, until the targets are gone.
    first.FightUntil(FlowState(kSceneClearBanner), 20000);
    Keep(first, "cleared");
    first.WaitUntil(FlowState(kSceneReward));
    Keep(first, "rewarded");
    first.AnswerUntil(InTown() && FlowState(kSceneTalk) && TalkRunning("town/board"));
    Keep(first, "talk-resumed");
    first.DeclineUntil(TownFree());
    OpenSaveScreen(first);
    PickSlot(first, 1);
    first.WaitUntil(SlotFileWritten(1));
    Keep(first, "saved");
    first.Press(kKeyX);
    first.AnswerUntil(TownFree());
    first.Press(kKeyEscape);
    ASSERT_EQ(Play(first), 0) << log;

    const SaveSlotFile newGame = Record("new-game");
    EXPECT_EQ(newGame.status.levelIndex, 0);
    EXPECT_EQ(newGame.data.quests[0].unlocked, 1) << "the opening unlocks quest 1";
    EXPECT_EQ(newGame.data.quests[0].clearCount, 0);
    const SaveSlotFile start = Record("quest-start");
    EXPECT_EQ(start.data.questIndex, 0);
    EXPECT_GE(start.data.quests[0].playCount, 1);
    EXPECT_STREQ(start.data.talkScriptName, "town/board");

    const SaveSlotFile cleared = Record("cleared");
    const SaveSlotFile rewarded = Record("rewarded");
    EXPECT_EQ(cleared.data.quests[0].clearCount, 1);
    EXPECT_EQ(rewarded.status.gold, cleared.status.gold + g_questRewardGold[0]);
    EXPECT_GT(cleared.status.exp, newGame.status.exp) << "the kills give experience";
    EXPECT_GT(cleared.status.levelIndex, newGame.status.levelIndex) << "and a level";
    EXPECT_GT(cleared.status.maxHp, newGame.status.maxHp);
    EXPECT_EQ(cleared.data.quests[1].unlocked, 1) << "quest 1 unlocks quest 2";

    const SaveSlotFile resumed = Record("talk-resumed");
    EXPECT_STREQ(resumed.data.mainScriptName, "town");
    EXPECT_EQ(resumed.status.gold, rewarded.status.gold);

    // The slot holds the record as it was saved, field by field.
    SaveSlotFile slot;
    {
        const std::filesystem::path folder = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        ASSERT_TRUE(ReadSlotFile(1, slot));
        std::filesystem::current_path(folder);
    }
    const SaveSlotFile saved = Record("saved");
    EXPECT_EQ(Differences(slot, saved), std::vector<std::string> {});
    EXPECT_EQ(slot.header.levelIndex, saved.status.levelIndex);
    EXPECT_EQ(slot.header.questsCleared, 1);

    ReplayRun second;
    LoadSlotOne(second, [&] { Keep(second, "loaded"); });
    Keep(second, "town-after-load");
    second.Press(kKeyEscape);
    ASSERT_EQ(Play(second), 0) << log;

    // The load takes every field of the slot; it marks the record as loaded and resumes the
    // talk from its start.
    const SaveSlotFile loaded = Record("loaded");
    const std::set<std::string> setByTheLoad = { "data.loadedFlag", "data.resumePosition" };
    EXPECT_EQ(Differences(loaded, slot, [&](const std::string& name) { return setByTheLoad.contains(name); }),
        std::vector<std::string> {});
    EXPECT_EQ(loaded.data.loadedFlag, 1);
    EXPECT_EQ(loaded.data.resumePosition, 0);
    const SaveSlotFile town = Record("town-after-load");
    EXPECT_EQ(town.status.levelIndex, saved.status.levelIndex);
    EXPECT_EQ(town.status.gold, saved.status.gold);
    EXPECT_EQ(town.data.quests[0].clearCount, 1);
}

// Stands still until the soak has taken three more readings.
void StandForReadings(ReplayRun& run, const TownTeller& teller)
{
    auto from = std::make_shared<long>(0);
    run.Do("count the readings taken", [&teller, from] { *from = teller.ReadingsTaken(); });
    run.Step(
        "stand for three readings", [](const StepFrame&) { return Keys {}; },
        [&teller, from](const StepFrame&) { return teller.ReadingsTaken() >= *from + 3; }, 60000);
}

// A game played as the soak plays it: each reading that counts in town carries the stay it was
// taken in, the first before quest 1 and the second after it, and the readings in the quest
// count in none. The walker's floor grid, built in town, is left out of the reading.
TEST_F(WholeGameTest, TheSoaksReadingsCarryTheirStayInTownAndLeaveOutTheWalkersGrid)
{
    SoakWatch soak;
    ReplayRun run;
    NewGame(run);
    StandForReadings(run, soak.teller);
    run.Do("read the memory before and after the walker's grid is made", [] {
        const double before = TakeMemoryReading().heldKb;
        CurrentNavGrid();
        const double after = TakeMemoryReading().heldKb;
        std::ofstream("records/grid.txt") << before << ' ' << after << ' ' << KeptNavGridBytes() << '\n';
    });
    StartQuestOne(run);
    run.FightUntil(FlowState(kSceneClearBanner), 20000);
    run.AnswerUntil(InTown() && FlowState(kSceneTalk) && TalkRunning("town/board"));
    run.DeclineUntil(TownFree());
    StandForReadings(run, soak.teller);
    run.Press(kKeyEscape);
    ASSERT_EQ(Play(run, Backend::Recording, kHangSeconds, &soak), 0) << log;

    std::map<long, int> inTownByStay;
    int elsewhere = 0;
    for (const SampledReading& reading : soak.readings) {
        if (reading.sample.inTown)
            ++inTownByStay[reading.sample.stay];
        else
            ++elsewhere;
    }
    ASSERT_EQ(inTownByStay.size(), 2u) << "readings in town in " << inTownByStay.size() << " stays, of "
                                       << soak.readings.size() << " readings";
    EXPECT_EQ(inTownByStay.begin()->first, 1);
    EXPECT_EQ(inTownByStay.rbegin()->first, 2);
    EXPECT_GE(inTownByStay.begin()->second, 2);
    EXPECT_GE(inTownByStay.rbegin()->second, 2);
    EXPECT_GT(elsewhere, 0) << "none in the quest";

    std::ifstream grid(dir / "records/grid.txt");
    double before = 0.0;
    double after = 0.0;
    double gridBytes = 0.0;
    ASSERT_TRUE(grid >> before >> after >> gridBytes);
    EXPECT_GT(gridBytes, 1e6) << "the town's grid";
    EXPECT_NEAR(after, before, 64.0) << "with a grid of " << gridBytes / 1024.0 << " KB";
}

// The player stands by the monsters until they have beaten it.
void LoseTheFight(ReplayRun& run)
{
    run.WalkTo("the nearest monster", [] { return NearestMonster(); });
    run.WaitUntil(FlowState(kSceneRetryQuestion) && MenuOpen(), 12000);
}

TEST_F(WholeGameTest, AFailedQuestIsRetriedWithYesAndLeftWithNo)
{
    ReplayRun run;
    NewGame(run);
    StartQuestOne(run);
    Keep(run, "first-try");
    LoseTheFight(run);
    run.Choose(0);
    run.AnswerUntil(QuestFree());
    Keep(run, "retried");
    LoseTheFight(run);
    run.Choose(1);
    run.AnswerUntil(InTown() && FlowState(kSceneTalk) && TalkRunning("town/board"));
    Keep(run, "given-up");
    run.DeclineUntil(TownFree());
    run.Press(kKeyEscape);
    ASSERT_EQ(Play(run), 0) << log;

    const SaveSlotFile first = Record("first-try");
    EXPECT_EQ(first.data.quests[0].playCount, 1);
    EXPECT_EQ(first.status.hp, first.status.maxHp);
    // Yes refills HP and counts a play.
    const SaveSlotFile retried = Record("retried");
    EXPECT_EQ(retried.data.quests[0].playCount, 2);
    EXPECT_EQ(retried.status.hp, retried.status.maxHp);
    // No goes back to town with 1 HP and nothing cleared.
    const SaveSlotFile givenUp = Record("given-up");
    EXPECT_EQ(givenUp.status.hp, 1);
    EXPECT_EQ(givenUp.data.quests[0].clearCount, 0);
    EXPECT_EQ(givenUp.data.quests[0].playCount, 2);
    EXPECT_EQ(givenUp.data.quests[1].unlocked, 0);
    EXPECT_EQ(givenUp.status.gold, first.status.gold) << "no reward";
}

TEST_F(WholeGameTest, TheBoardTheSaveScreenAndTheTitlesQuitQuestionCancelAndQuitWithYesEndsTheProgram)
{
    ReplayRun cancels;
    cancels.WaitUntil(TitlePrompt()).Press(kKeyZ);
    ChooseOnTitle(cancels, cTitleScene::kQuit);
    cancels.Choose(1); // いいえ
    cancels.WaitUntil(TitleMenu());
    ChooseOnTitle(cancels, cTitleScene::kNewGame);
    cancels.AnswerUntil(MainScript("town") && TownFree());
    Keep(cancels, "town");
    // The board closed with X: the guild master says goodbye, no quest starts.
    cancels.WalkTo("the guild master", [] { return CharaWithTalkScript("town/board"); });
    cancels.Press(kKeyZ);
    cancels.AnswerUntil(BoardOpen());
    cancels.Press(kKeyX);
    cancels.AnswerUntil(TownFree());
    Keep(cancels, "board-closed");
    // The save screen closed with X, and the record keeper's question answered no.
    OpenSaveScreen(cancels);
    cancels.Press(kKeyX);
    cancels.AnswerUntil(TownFree());
    cancels.WalkTo("the keeper of the records", [] { return CharaWithTalkScript("town/save"); });
    cancels.Press(kKeyZ);
    cancels.DeclineUntil(TownFree() && NoScreen());
    cancels.Press(kKeyEscape);
    ASSERT_EQ(Play(cancels), 0) << log;

    const SaveSlotFile town = Record("town");
    const SaveSlotFile closed = Record("board-closed");
    // Only where the player stands, the talk and the board's new marks have changed.
    EXPECT_EQ(Differences(closed, town,
                  [](const std::string& name) {
                      return name.starts_with("status.live") || name.starts_with("data.talk")
                          || name.ends_with(".newFlag");
                  }),
        std::vector<std::string> {});
    EXPECT_EQ(closed.data.quests[0].playCount, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "save")) << "nothing saved";

    ReplayRun quit;
    quit.WaitUntil(TitlePrompt()).Press(kKeyZ);
    ChooseOnTitle(quit, cTitleScene::kQuit);
    quit.Choose(0); // はい
    quit.WaitUntil(ProgramEnded(), 600);
    EXPECT_EQ(Play(quit), 0) << log;
}

// A run whose program stops making frames is ended by the watchdog, which says where it hung.
TEST_F(WholeGameTest, ARunThatStopsMakingFramesIsEndedWithTheStepItHungIn)
{
    ReplayRun run;
    run.Step(
        "hang on purpose",
        [](const StepFrame&) -> Keys {
            for (;;)
                pause();
        },
        [](const StepFrame&) { return false; }, 10);
    constexpr double kShortHang = 3.0;
    EXPECT_EQ(Play(run, Backend::Recording, kShortHang), -1);
    EXPECT_NE(log.find("\nthe run hung: no frame for 3 s after frame 1; it was at: whole-game run, frame 1: "
                       "step 1 (hang on purpose), frame 1 of the step; scene "),
        std::string::npos)
        << log;
}

// The screenshots of the GL run, under the build folder.
std::filesystem::path ScreenshotFolder()
{
    return std::filesystem::path(VALNERIA_BUILD_DIR) / "e2e-screenshots";
}

TEST_F(WholeGameTest, OnGlTheTownTheSaveScreenTheBoardAndAFightAreDrawn)
{
    std::filesystem::remove_all(ScreenshotFolder());
    std::filesystem::create_directories(ScreenshotFolder());
    const auto shoot = [](ReplayRun& run, const std::string& name) {
        run.WaitUntil(ScreenSettled());
        run.Do("screenshot " + name, [name] { WriteScreenshot(ScreenshotFolder() / (name + ".png")); });
    };
    // Slot 1 saved in town on the recording backend, so that the GL run starts there without
    // the opening.
    ReplayRun save;
    NewGame(save);
    OpenSaveScreen(save);
    PickSlot(save, 1);
    save.WaitUntil(SlotFileWritten(1));
    save.Press(kKeyEscape);
    ASSERT_EQ(Play(save), 0) << log;

    ReplayRun run;
    LoadSlotOne(run);
    shoot(run, "town");
    OpenSaveScreen(run);
    shoot(run, "save-screen");
    run.Press(kKeyX);
    run.AnswerUntil(TownFree());
    run.WalkTo("the guild master", [] { return CharaWithTalkScript("town/board"); });
    run.Press(kKeyZ);
    run.AnswerUntil(BoardOpen());
    shoot(run, "board");
    run.Press(kKeyX);
    run.AnswerUntil(TownFree());
    StartQuestOne(run);
    run.FightUntil(MonsterWithin(25.0f) && PlayerSwings());
    shoot(run, "fight");
    run.Press(kKeyEscape);
    ASSERT_EQ(Play(run, Backend::Gl), 0) << log;

    // Each is a whole frame with the scene in it, not a cleared or empty screen.
    for (const char* name : { "town", "save-screen", "board", "fight" }) {
        SCOPED_TRACE(name);
        const auto bytes = testsupport::readFile(ScreenshotFolder() / (std::string(name) + ".png"));
        dx::Image image;
        ASSERT_TRUE(dx::DecodeImage(bytes.data(), bytes.size(), &image));
        EXPECT_EQ(image.width, 1280);
        EXPECT_EQ(image.height, 720);
        EXPECT_GT(std::set<std::uint32_t>(image.pixels.begin(), image.pixels.end()).size(), 1000u);
    }
}

} // namespace
