// The soak: the program itself played at random for a long time (scripts/soak runs it). It
// plays in sessions, each a child process from the title to Escape, all in one game folder so
// that later sessions load what earlier ones saved. It fails on a crash (a session that ends
// other than with exit code 0 after its Escape), on a hang (no frame for a while) and on
// memory the game holds that keeps growing within a session after its warm-up, read in town
// while the game's caches take in nothing new (memory_reading.h, memory_trend.h). At the end it
// writes the seed, the frames and the memory curve (memory.csv) and a summary.
#include "child_process.h"
#include "command_line.h"
#include "game_run.h"
#include "memory_trend.h"
#include "play_channel.h"
#include "random_player.h"
#include "reading_sampler.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

struct Options {
    // The mask keeps the clock's value within 31 bits. The seed is printed at the start and in the
    // report, so a run can be given the same one again.
    std::uint32_t seed = static_cast<std::uint32_t>(std::time(nullptr)) & 0x7FFFFFFFu;
    double minutes = 60.0;
    double sessionMinutes = 20.0;
    double warmUpMinutes = 2.0;
    double sampleSeconds = 2.0;
    double hangSeconds = 30.0;
    double allowanceMb = 4.0;
    std::filesystem::path out = std::filesystem::path(VALNERIA_BUILD_DIR) / "soak";
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
        "usage: soak [--seed N] [--minutes M] [--session-minutes M] [--warm-up-minutes M]\n"
        "            [--sample-seconds S] [--hang-seconds S] [--allowance-mb MB] [--out FOLDER]\n");
    std::exit(2);
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    // Usage is handed over as the error handler; it does not return, so parsing goes on only with
    // arguments that were understood.
    CommandLine line(argc, argv, Usage);
    while (line.Next()) {
        if (line.Name() == "--out")
            options.out = line.Text();
        else if (line.Name() == "--seed")
            options.seed = static_cast<std::uint32_t>(line.Number());
        else if (line.Name() == "--minutes")
            options.minutes = line.Number();
        else if (line.Name() == "--session-minutes")
            options.sessionMinutes = line.Number();
        else if (line.Name() == "--warm-up-minutes")
            options.warmUpMinutes = line.Number();
        else if (line.Name() == "--sample-seconds")
            options.sampleSeconds = line.Number();
        else if (line.Name() == "--hang-seconds")
            options.hangSeconds = line.Number();
        else if (line.Name() == "--allowance-mb")
            options.allowanceMb = line.Number();
        else
            Usage();
    }
    // A session length of zero would leave main's remaining time unchanged after each session, and
    // its loop would not end.
    if (options.sessionMinutes <= 0.0 || options.sampleSeconds <= 0.0 || options.hangSeconds <= 0.0)
        Usage();
    return options;
}

// The line of the child's stderr that starts with `prefix`, without it; "" when none.
std::string LineAfter(const std::string& text, const std::string& prefix)
{
    // Reads through the whole text and lets a later match replace an earlier one, so the last such
    // line counts.
    std::istringstream lines(text);
    std::string found;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix))
            found = line.substr(prefix.size());
    return found;
}

// What one session leaves for the report. RunSession fills it even when the session fails, except
// that without a channel just the number, seed and failure are set.
struct Session {
    int number = 0;
    std::uint32_t seed = 0;
    long frames = 0;
    double seconds = 0.0;
    std::vector<MemorySample> curve;
    MemoryTrend trend;
    std::string played;
    std::string failure; // empty when it passed
};

constexpr char kPlayedPrefix[] = "soak session played: ";

// One session: the child plays until the time is up, then is stopped with Escape; the curve
// is sampled meanwhile (reading_sampler.h) into the CSV.
Session RunSession(const Options& options, int number, double seconds, std::ofstream& csv)
{
    Session session;
    session.number = number;
    // Each session gets its own seed: with --seed 100 session 1 plays with 100 and session 3 with
    // 102.
    session.seed = options.seed + static_cast<std::uint32_t>(number - 1);
    SharedPlayChannel shared;
    PlayChannel* channel = shared.get();
    if (!channel) {
        session.failure = "no shared memory for the frame counter";
        return session;
    }
    const std::filesystem::path folder = options.out / "game";
    const std::uint32_t seed = session.seed;
    // The player lives in the child, so the parent cannot read its counts. They come back as a
    // prefixed line on stderr, while frames and readings pass through the shared channel. Pointer
    // and seed are captured by value.
    ChildProcess child(folder, [channel, seed] {
        RandomPlayer player(seed, *channel);
        const int result = RunGame(player, Backend::Recording);
        std::fprintf(stderr, "%s%s\n", kPlayedPrefix, player.Counts().Text().c_str());
        return result;
    });

    const double start = MonotonicSeconds();
    ReadingSampler sampler(*channel, options.sampleSeconds);
    HangWatch watch(*channel, options.hangSeconds, options.hangSeconds);
    bool stopped = false;
    // Runs until the child is gone, also after the stop was asked for, so a child that hangs while
    // closing is still noticed.
    while (child.Running()) {
        const double t = MonotonicSeconds() - start;
        // The same sample goes to the curve, which is judged at the end, and to the CSV. Its frame
        // number goes to the CSV alone.
        if (const std::optional<SampledReading> kept = sampler.Look(t)) {
            const MemorySample& sample = kept->sample;
            session.curve.push_back(sample);
            csv << number << ',' << sample.seconds << ',' << kept->frame << ',' << sample.residentKb << ','
                << sample.heldKb << ',' << sample.content << ',' << sample.inTown << ',' << sample.stay
                << '\n';
        }
        if (const std::optional<std::string> hang = watch.Check()) {
            // The reason is set before the signal, so the abort that follows is not reported as a
            // crash further down.
            session.failure = "hang: " + *hang;
            child.Signal(SIGABRT);
            break;
        }
        // Asked for once. The child ends in its own time, and stopped later tells this wished-for
        // end from one the program came to by itself.
        if (!stopped && t >= seconds) {
            channel->stop.store(true);
            stopped = true;
        }
        // A pause of 20 ms, so about 50 looks a second at most.
        usleep(20000);
    }
    const int code = child.WaitForExit(static_cast<int>(options.hangSeconds) + 5);
    session.frames = channel->frames.load();
    session.seconds = MonotonicSeconds() - start;
    const std::string log = child.StderrText();
    session.played = LineAfter(log, kPlayedPrefix);
    // A hang keeps its reason. Otherwise a signal is named first, then an end before the stop was
    // asked for, which fails even with exit code 0, then a non-zero code.
    if (session.failure.empty() && (code != 0 || !stopped)) {
        session.failure = child.TermSignal() != 0 ? "crash: signal " + std::to_string(child.TermSignal())
            : !stopped ? "the program ended by itself with exit code " + std::to_string(code)
                       : "exit code " + std::to_string(code);
    }
    // The child's stderr is written out just for a session that has failed by now; growing memory
    // is judged after this and adds no such file.
    if (!session.failure.empty()) {
        const std::filesystem::path kept
            = options.out / ("session-" + std::to_string(number) + "-stderr.txt");
        std::ofstream(kept) << log;
        session.failure += " (its stderr: " + kept.string() + ")";
    }
    // Minutes become seconds and MB become KB: the defaults give a warm-up of 120 s and an
    // allowance of 4096 KB. A failed session is judged too, for its text in the report, but growth
    // does not replace its failure.
    session.trend = JudgeMemory(session.curve, options.warmUpMinutes * 60.0, options.allowanceMb * 1024.0);
    if (session.failure.empty() && session.trend.Growing())
        session.failure = "the memory the game holds keeps growing";
    return session;
}

// "L to H KB (first F, last A)" of one of the samples' figures; "no samples" without any.
std::string Range(const std::vector<MemorySample>& curve, double MemorySample::*kb)
{
    if (curve.empty())
        return "no samples";
    // Starts from the first sample, which the check above makes sure of. Samples of 100.4, 250.6
    // and 180 give "100 to 251 KB (first 100, last 180)".
    double lowest = curve.front().*kb;
    double highest = lowest;
    for (const MemorySample& sample : curve) {
        lowest = std::min(lowest, sample.*kb);
        highest = std::max(highest, sample.*kb);
    }
    const auto whole = [](double value) { return std::to_string(std::lround(value)); };
    return whole(lowest) + " to " + whole(highest) + " KB (first " + whole(curve.front().*kb) + ", last "
        + whole(curve.back().*kb) + ")";
}

std::string Report(const Options& options, const std::vector<Session>& sessions)
{
    long frames = 0;
    double seconds = 0.0;
    bool passed = true;
    int judged = 0;
    std::ostringstream out;
    // The totals come first because the heading line is written before the sessions' own lines.
    for (const Session& s : sessions) {
        frames += s.frames;
        seconds += s.seconds;
        passed = passed && s.failure.empty();
        judged += s.trend.Judged() ? 1 : 0;
    }
    out << "soak: seed " << options.seed << ", " << sessions.size() << " sessions, " << frames
        << " frames in " << static_cast<long>(seconds) << " s\n";
    for (const Session& s : sessions) {
        out << "session " << s.number << " (seed " << s.seed << "): " << s.frames << " frames in "
            << static_cast<long>(s.seconds) << " s; resident " << Range(s.curve, &MemorySample::residentKb)
            << ", held " << Range(s.curve, &MemorySample::heldKb) << "; " << s.trend.Text()
            << "\n  played: " << s.played << "\n  " << (s.failure.empty() ? "passed" : "FAILED: " + s.failure)
            << "\n";
    }
    // One failed session fails the soak. Without a failure, the verdict says so openly when no
    // session's memory could be judged, so that such a run is not read as a memory test passed.
    out << "memory curve: " << (options.out / "memory.csv").string() << "\n"
        << "memory judged in " << judged << " of " << sessions.size() << " sessions\n"
        << (!passed             ? "soak FAILED"
                   : judged > 0 ? "soak passed"
                                : "soak passed without a crash or hang; memory not judged")
        << "\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    // The whole output folder is emptied, with the saves and reports of an earlier run, so the
    // first session starts without saved games. The folder named by --out must hold nothing worth
    // keeping.
    std::filesystem::remove_all(options.out);
    std::filesystem::create_directories(options.out / "game");
    LinkGameData(options.out / "game");
    std::printf("soak: seed %u, %.1f minutes in sessions of %.1f, into %s\n", options.seed, options.minutes,
        options.sessionMinutes, options.out.c_str());
    std::fflush(stdout);

    std::ofstream csv(options.out / "memory.csv");
    csv << "session,seconds,frames,resident_kb,held_kb,content,in_town,stay\n";
    std::vector<Session> sessions;
    double left = options.minutes * 60.0;
    // The last session takes what is left: 50 minutes in sessions of 20 make 20, 20 and 10.
    for (int number = 1; left > 0.0; ++number) {
        const double seconds = std::min(left, options.sessionMinutes * 60.0);
        sessions.push_back(RunSession(options, number, seconds, csv));
        // Written out after each session, so the curve so far is in the file before the next child
        // starts.
        csv.flush();
        const Session& s = sessions.back();
        std::printf("session %d: %ld frames, %s%s\n", number, s.frames, s.trend.Text().c_str(),
            s.failure.empty() ? "" : (", FAILED: " + s.failure).c_str());
        std::fflush(stdout);
        // Later sessions would go on from the failed one's game folder, so the soak stops here and
        // still writes its report.
        if (!s.failure.empty())
            break;
        left -= seconds;
    }
    const std::string report = Report(options, sessions);
    std::ofstream(options.out / "summary.txt") << report;
    std::fputs(report.c_str(), stdout);
    // Exit code 1 stands for a failed session, 2 for wrong arguments and 0 for the rest.
    for (const Session& s : sessions)
        if (!s.failure.empty())
            return 1;
    return 0;
}
