/*
 * Passes a playing child's progress to the process that watches it, through one object in shared
 * memory and without locks. The child publishes its frame count, a line of text and memory
 * readings; the watcher polls them and takes a frame count that stops moving for a hang. A memory
 * reading is written in full before the atomic store that announces it, while the text is guarded
 * by a version count that shows a torn read. The shared memory has to be made before the child is
 * forked.
 */
#include "play_channel.h"

#include "child_process.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace e2e {
namespace {

constexpr useconds_t kPollMicroseconds = 20000;
// A line read while the child writes it is read again after a pause, this many times at most:
// a writer held up by a busy machine gets a tenth of a second and more to finish its line.
constexpr int kReadAttempts = 1000;
constexpr useconds_t kReadPauseMicroseconds = 100;

} // namespace

double MonotonicSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

SharedPlayChannel::SharedPlayChannel()
{
    // MAP_SHARED keeps the pages common to parent and child after a fork; with a private mapping
    // the child's writes would never reach the watcher.
    void* shared
        = mmap(nullptr, sizeof(PlayChannel), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED)
        channel_ = new (shared) PlayChannel;
}

SharedPlayChannel::~SharedPlayChannel()
{
    if (channel_) {
        channel_->~PlayChannel();
        munmap(channel_, sizeof(PlayChannel));
    }
}

long PlayChannel::AskForReading()
{
    const long asked = readingAsked_.load(std::memory_order_relaxed) + 1;
    readingAsked_.store(asked, std::memory_order_release);
    return asked;
}

std::optional<PlayChannel::Reading> PlayChannel::Answer(long asked) const
{
    // The answer has to be collected before the next request, since the child then overwrites
    // reading_ and the numbers no longer match.
    if (readingAnswered_.load(std::memory_order_acquire) != asked)
        return std::nullopt;
    return reading_;
}

bool PlayChannel::TakeAskedReading(long frame)
{
    const long asked = readingAsked_.load(std::memory_order_acquire);
    // Requests made between two frames share one reading: with 3 asked and 1 answered, the child
    // reads once and answers 3.
    if (asked == readingAnswered_.load(std::memory_order_relaxed))
        return false;
    reading_ = { frame, TakeMemoryReading(), inTown.load(), townStays.load() };
    readingAnswered_.store(asked, std::memory_order_release);
    return true;
}

void PlayChannel::CountFrame(long frame, const std::string& doing)
{
    Tell(doing);
    frames.store(frame, std::memory_order_release);
}

void PlayChannel::Tell(const std::string& doing)
{
    // One byte is kept for the terminator, so a line of 2000 characters is cut to 1023.
    const std::size_t length = std::min(doing.size(), kDoingBytes - 1);
    doingVersion_.fetch_add(1, std::memory_order_acq_rel);
    for (std::size_t i = 0; i < length; ++i)
        doing_[i].store(doing[i], std::memory_order_release);
    doing_[length].store('\0', std::memory_order_release);
    doingVersion_.fetch_add(1, std::memory_order_release);
}

std::string PlayChannel::Doing() const
{
    std::string text;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const unsigned before = doingVersion_.load(std::memory_order_acquire);
        text.clear();
        for (std::size_t i = 0; i < kDoingBytes; ++i) {
            // Paired with the writer's release: a byte of a newer line makes that line's odd
            // count visible to the count read after the bytes, so a torn read is seen.
            const char c = doing_[i].load(std::memory_order_acquire);
            if (c == '\0')
                break;
            text += c;
        }
        // A count of 6 before and after means a whole line; 5 before means the writer was busy,
        // and 6 then 8 that a new line came in between.
        if (before % 2 == 0 && doingVersion_.load(std::memory_order_relaxed) == before)
            return text;
        usleep(kReadPauseMicroseconds);
    }
    return text + kTornMark;
}

HangWatch::HangWatch(const PlayChannel& channel, double hangSeconds, double startSeconds)
    : channel_(channel)
    , hangSeconds_(hangSeconds)
    , startSeconds_(startSeconds)
    , lastProgress_(MonotonicSeconds())
{
}

std::optional<std::string> HangWatch::Check()
{
    const long frames = channel_.frames.load(std::memory_order_relaxed);
    if (frames != lastFrames_) {
        lastFrames_ = frames;
        lastProgress_ = MonotonicSeconds();
        return std::nullopt;
    }
    const double limit = frames == 0 ? startSeconds_ : hangSeconds_;
    if (MonotonicSeconds() - lastProgress_ <= limit)
        return std::nullopt;
    const std::string doing = channel_.Doing();
    return "no frame for " + std::to_string(static_cast<long>(limit)) + " s "
        + (frames == 0 ? "before the first frame" : "after frame " + std::to_string(frames))
        + "; it was at: " + (doing.empty() ? "(nothing told)" : doing);
}

std::optional<std::string> AwaitChild(ChildProcess& child, const PlayChannel& channel, double hangSeconds,
    double startSeconds, const std::function<void()>& eachLook)
{
    // The start allowance runs from here, as the watch notes its first time when it is made.
    HangWatch watch(channel, hangSeconds, startSeconds);
    while (child.Running()) {
        if (eachLook)
            eachLook();
        if (std::optional<std::string> hang = watch.Check()) {
            child.Signal(SIGABRT);
            return hang;
        }
        usleep(kPollMicroseconds);
    }
    return std::nullopt;
}

} // namespace e2e
