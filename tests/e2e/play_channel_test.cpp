// The line a player tells its watcher (driver/play_channel.h).
#include "driver/play_channel.h"
#include "support/wait_until.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using e2e::PlayChannel;

TEST(PlayChannelTest, ALineIsReadAsToldAndALongOneIsCutToTheChannel)
{
    PlayChannel channel;
    EXPECT_EQ(channel.Doing(), "");
    channel.CountFrame(1, "step 3 (walk to the gate), frame 12 of the step");
    EXPECT_EQ(channel.Doing(), "step 3 (walk to the gate), frame 12 of the step");
    channel.CountFrame(2, "short");
    EXPECT_EQ(channel.Doing(), "short");
    const std::string lengthy(5000, 'x');
    channel.CountFrame(3, lengthy);
    EXPECT_EQ(channel.Doing(), std::string(1023, 'x'));
}

// A line read while another is written is one line whole, never the start of one and the
// rest of the other. The writer tells its lines a fifth of a millisecond apart (a player tells
// one a frame), and the lines are read for as long as it writes.
TEST(PlayChannelTest, ALineReadWhileTheNextIsWrittenIsNeverTorn)
{
    PlayChannel channel;
    const std::string lines[] = { std::string(900, 'a'), std::string(300, 'b') };
    channel.CountFrame(0, lines[0]);
    constexpr int kTells = 500;
    std::atomic<bool> writing { true };
    std::thread writer([&] {
        for (int i = 1; i <= kTells; ++i) {
            channel.CountFrame(i, lines[i % 2]);
            usleep(200);
        }
        writing.store(false);
    });
    int torn = 0;
    std::string example;
    while (writing.load()) {
        const std::string read = channel.Doing();
        if (read != lines[0] && read != lines[1]) {
            ++torn;
            example = read.substr(0, 8) + "... (" + std::to_string(read.size()) + " bytes)";
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "for example " << example;
}

// A child frozen while it writes its line leaves it half written for good: the watcher reads
// what is there, marked as torn, and never passes it off as a line the child told. The child
// tells long lines without a pause, so it is nearly always inside one when it is stopped; it
// is stopped again, once it has told another line, until a stop finds it so (a stop sent at
// once after the child is let go would find it where the last one left it).
TEST(PlayChannelTest, ALineLeftHalfWrittenByAFrozenChildIsMarkedTorn)
{
    // A child let go that tells no line for this long hangs (it tells one in microseconds);
    // below ctest's timeout, so that the test says so.
    constexpr int kTellSeconds = 60;
    e2e::SharedPlayChannel shared;
    PlayChannel* channel = shared.get();
    ASSERT_NE(channel, nullptr);
    const std::string lines[] = { std::string(1000, 'a'), std::string(1000, 'b') };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        for (long frame = 1;; ++frame)
            channel->CountFrame(frame, lines[frame % 2]);
    // Waits until the child has told a line after frame `frames`; "" once it has, else why not.
    const auto awaitLine = [&](long frames) -> std::string {
        bool ended = false;
        const bool told = testsupport::WaitUntil(
            [&] {
                ended = waitpid(child, nullptr, WNOHANG) == child;
                return ended || channel->frames.load() != frames;
            },
            1, kTellSeconds);
        if (ended)
            return "the child ended at frame " + std::to_string(channel->frames.load());
        if (told)
            return "";
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return "the child told no line within " + std::to_string(kTellSeconds) + " s after frame "
            + std::to_string(frames);
    };
    ASSERT_EQ(awaitLine(0), "");

    std::string torn;
    for (int stop = 0; stop < 50 && torn.empty(); ++stop) {
        kill(child, SIGSTOP);
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the child ended before stop " << stop + 1;
        const std::string read = channel->Doing();
        if (read != lines[0] && read != lines[1])
            torn = read;
        const long frames = channel->frames.load();
        kill(child, SIGCONT);
        ASSERT_EQ(awaitLine(frames), "") << "let go after stop " << stop + 1;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_FALSE(torn.empty()) << "no stop found the child inside a line";
    const std::string mark = PlayChannel::kTornMark;
    ASSERT_TRUE(torn.ends_with(mark)) << torn.substr(0, 8) << "... (" << torn.size() << " bytes)";
    EXPECT_LE(torn.size(), 1000 + mark.size());
}

} // namespace
