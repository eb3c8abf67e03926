// The story run: a new game played from the opening through the quests of the board in their
// order to the ending, headless, by e2e::StoryPlayer (scripts/story-run runs it). It prints a
// line a quest and a summary, and ends with exit code 0 only when the last quest asked for is
// cleared and the town reached again. The game runs in a child process in a fresh game folder;
// a run whose frames stop coming for a while is ended as hung.
#include "child_process.h"
#include "command_line.h"
#include "game_run.h"
#include "play_channel.h"
#include "story_player.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace e2e;

struct Options {
    StoryOptions story;
    double hangSeconds = 60.0;
    std::filesystem::path out = std::filesystem::path(VALNERIA_BUILD_DIR) / "story";
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
        "usage: story [--seed N] [--quests N] [--max-attempts N] [--hang-seconds S] [--out FOLDER]\n");
    std::exit(2);
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    CommandLine line(argc, argv, Usage);
    while (line.Next()) {
        if (line.Name() == "--out")
            options.out = line.Text();
        else if (line.Name() == "--seed")
            options.story.seed = static_cast<std::uint32_t>(line.Number());
        else if (line.Name() == "--quests")
            options.story.lastQuest = static_cast<int>(line.Number());
        else if (line.Name() == "--max-attempts")
            options.story.maxAttempts = static_cast<int>(line.Number());
        else if (line.Name() == "--hang-seconds")
            options.hangSeconds = line.Number();
        else
            Usage();
    }
    if (options.story.lastQuest < 1 || options.story.lastQuest > kQuestsInUse || options.story.maxAttempts < 1
        || options.hangSeconds <= 0.0)
        Usage();
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    const std::filesystem::path folder = options.out / "game";
    std::filesystem::remove_all(options.out);
    std::filesystem::create_directories(folder);
    LinkGameData(folder);
    std::printf("story: seed %u, quests 1 to %d, at most %d attempts a quest, in %s\n", options.story.seed,
        options.story.lastQuest, options.story.maxAttempts, folder.c_str());
    std::fflush(stdout);

    SharedPlayChannel shared;
    PlayChannel* channel = shared.get();
    if (!channel) {
        std::fprintf(stderr, "story: no shared memory for the frame counter\n");
        return 1;
    }
    const StoryOptions story = options.story;
    const double start = MonotonicSeconds();
    ChildProcess child(folder, [story, channel] {
        StoryPlayer player(story, channel);
        const int result = RunGame(player, Backend::Recording);
        std::printf("%s\n", player.Summary().c_str());
        std::fflush(stdout);
        return result == 0 && player.ReachedTheEnd() ? 0 : 1;
    });
    if (const std::optional<std::string> hang = AwaitChild(child, *channel, options.hangSeconds))
        std::fprintf(stderr, "story: %s; its stderr: %s\n", hang->c_str(), (folder / "stderr-0").c_str());
    const int code = child.WaitForExit(static_cast<int>(options.hangSeconds) + 5);
    std::printf("story: %ld frames in %.0f s of wall time; exit code %d\n", channel->frames.load(),
        MonotonicSeconds() - start, code);
    return code == 0 ? 0 : 1;
}
