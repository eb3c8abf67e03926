// The story run: a new game played from the opening through the quests of the board in their
// order to the ending, headless, by e2e::StoryPlayer (scripts/story-run runs it). It prints a
// line a quest and a summary, and ends with exit code 0 only when the last quest asked for is
// cleared and the town reached again. The game runs in a child process in a fresh game folder;
// a run whose frames stop coming for a while is ended as hung.
#include "child_process.h"
#include "game_run.h"
#include "play_channel.h"
#include "story_player.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            Usage();
        const char* value = argv[++i];
        char* end = nullptr;
        const double number = std::strtod(value, &end);
        const bool numeric = end != value && *end == '\0' && number >= 0.0;
        if (name == "--out")
            options.out = value;
        else if (!numeric)
            Usage();
        else if (name == "--seed")
            options.story.seed = static_cast<std::uint32_t>(number);
        else if (name == "--quests" && number >= 1 && number <= kQuestsInUse)
            options.story.lastQuest = static_cast<int>(number);
        else if (name == "--max-attempts" && number >= 1)
            options.story.maxAttempts = static_cast<int>(number);
        else if (name == "--hang-seconds" && number > 0)
            options.hangSeconds = number;
        else
            Usage();
    }
    return options;
}

double Now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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
    const double start = Now();
    ChildProcess child(folder, [story, channel] {
        StoryPlayer player(story, channel);
        const int result = RunGame(player, Backend::Recording);
        std::printf("%s\n", player.Summary().c_str());
        std::fflush(stdout);
        return result == 0 && player.ReachedTheEnd() ? 0 : 1;
    });
    if (!AwaitChild(child, *channel, options.hangSeconds))
        std::fprintf(stderr, "story: no frame for %.0f s after frame %ld; its stderr: %s\n",
            options.hangSeconds, channel->frames.load(), (folder / "stderr-0").c_str());
    const int code = child.WaitForExit(static_cast<int>(options.hangSeconds) + 5);
    std::printf("story: %ld frames in %.0f s of wall time; exit code %d\n", channel->frames.load(),
        Now() - start, code);
    return code == 0 ? 0 : 1;
}
