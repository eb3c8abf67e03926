// The short form of the story run (scripts/story-run plays all 40 quests, docs/whole-game-runs.md):
// a new game played by e2e::StoryPlayer through the opening and quests 1 to 5 in the board's
// order, each cleared within three attempts, in a child process on the recording backend. A
// change that makes the start of the story unwinnable fails here. The player is allowed more
// attempts than the test accepts, so that a quest cleared late and a quest never cleared fail
// each on its own line. The run is bound by frames (the player gives up a quest after its
// attempts or frames); only a child whose frames stop coming for a minute counts as hung.
#include "driver/child_process.h"
#include "driver/game_run.h"
#include "driver/play_channel.h"
#include "driver/story_player.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <string>

namespace {

using namespace e2e;

constexpr int kQuests = 5;
constexpr int kMostAttempts = 3;
constexpr int kAttemptsAllowed = 2 * kMostAttempts;
constexpr double kHangSeconds = 60.0;

TEST(StoryRun, QuestsOneToFiveAreClearedInTheBoardsOrderWithinThreeAttemptsEach)
{
    testsupport::TempDir dir;
    LinkGameData(dir.path());
    SharedPlayChannel shared;
    PlayChannel* channel = shared.get();
    ASSERT_NE(channel, nullptr);
    StoryOptions options;
    options.seed = 1;
    options.lastQuest = kQuests;
    options.maxAttempts = kAttemptsAllowed;
    options.report = stderr; // the child's stderr is kept in its folder
    ChildProcess child(dir.path(), [options, channel] {
        StoryPlayer player(options, channel);
        const int result = RunGame(player, Backend::Recording);
        std::fprintf(stderr, "%s\n", player.Summary().c_str());
        return result == 0 && player.ReachedTheEnd() ? 0 : 1;
    });
    const std::optional<std::string> hang = AwaitChild(child, *channel, kHangSeconds);
    const int code = child.WaitForExit();
    const std::string log = child.StderrText();
    ASSERT_FALSE(hang) << hang.value_or("") << "\n" << log;
    EXPECT_EQ(code, 0) << log;

    // One line a quest, in the board's order: "quest N: level L, equipment S/P/C, attempts A,
    // ... cleared", or "not cleared" for the one the run stopped in.
    const std::regex line(
        R"(quest (\d+): level \d+, equipment \d+/\d+/\d+, attempts (\d+), frames \d+, lowest HP \d+\.\d%, (cleared|not cleared))");
    int next = 1;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        EXPECT_EQ(std::stoi(m[1]), next) << m.str();
        EXPECT_LE(std::stoi(m[2]), kMostAttempts) << m.str();
        EXPECT_EQ(m[3], "cleared") << m.str();
        ++next;
    }
    EXPECT_EQ(next, kQuests + 1) << "not every quest was cleared\n" << log;
}

} // namespace
