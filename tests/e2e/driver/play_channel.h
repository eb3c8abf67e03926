#pragma once

#include "memory_reading.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// What a player in a child process shares with its watcher (in memory both processes map):
// each frame is counted into it with a line of what the player is doing, and once the watcher
// sets the stop flag the player ends the program.
namespace e2e {

class ChildProcess;

class PlayChannel {
public:
    std::atomic<long> frames { 0 };
    std::atomic<bool> stop { false };
    // For the soak's memory judgement: what the game's caches hold now (ContentCode), whether
    // the play walks free in town, and the stays in town so far (a stay lasts from coming into
    // town to leaving it, through its talks, boards and save screens).
    std::atomic<long> content { 0 };
    std::atomic<bool> inTown { false };
    std::atomic<long> townStays { 0 };

    // The soak's readings of the child's memory: the watcher asks for one, the child takes it at
    // the start of its next frame and answers with the fields above as they then stand.
    struct Reading {
        long frame = 0;
        MemoryReading memory;
        bool inTown = false;
        long stay = 0;
    };
    // In the watcher: asks for a reading; the number to find its answer by.
    long AskForReading();
    // In the watcher: the reading asked for by that number, once the child has taken it.
    std::optional<Reading> Answer(long asked) const;
    // In the child, at the start of a frame: takes the reading asked for, if one is; whether
    // it took one.
    bool TakeAskedReading(long frame);

    // The frame's count, released after the line of what the player is doing in it (cut to
    // the bytes the channel holds), so a watcher that reads the count reads what the frames
    // before it shared. Only the child counts.
    void CountFrame(long frame, const std::string& doing);
    // The line last told. A line still being written after every try (a child frozen while it
    // writes) reads as far as it got, marked with kTornMark, as it may hold two lines torn together.
    std::string Doing() const;

    static constexpr char kTornMark[] = " [torn: read while the child was writing it]";

private:
    void Tell(const std::string& doing);

    std::atomic<long> readingAsked_ { 0 };
    std::atomic<long> readingAnswered_ { 0 };
    Reading reading_; // written by the child before it answers

    static constexpr std::size_t kDoingBytes = 1024;
    std::atomic<unsigned> doingVersion_ { 0 }; // odd while a line is written
    std::array<std::atomic<char>, kDoingBytes> doing_ {};
};

// A channel in memory that a child forked after it is made shares with this process.
class SharedPlayChannel {
public:
    SharedPlayChannel();
    ~SharedPlayChannel();
    SharedPlayChannel(const SharedPlayChannel&) = delete;
    SharedPlayChannel& operator=(const SharedPlayChannel&) = delete;

    // Null when the memory could not be mapped.
    PlayChannel* get() const { return channel_; }

private:
    PlayChannel* channel_ = nullptr;
};

// Seconds of the monotonic clock, for the watchers' own timing (never the game's).
double MonotonicSeconds();

// Tells a child whose frame count stands still for `hangSeconds` (before its first frame, for
// `startSeconds`), from the watcher's polls of the channel.
class HangWatch {
public:
    HangWatch(const PlayChannel& channel, double hangSeconds, double startSeconds);
    // Once the count has stood still too long, what the child hung at: "no frame for S s after
    // frame F; it was at: <the line it told last>"; nothing before.
    std::optional<std::string> Check();

private:
    const PlayChannel& channel_;
    double hangSeconds_;
    double startSeconds_;
    long lastFrames_ = 0;
    double lastProgress_;
};

// Waits until the child has ended, as long as its frames keep coming, calling `eachLook` (when
// given) at every look at the channel. A hung child (HangWatch) is ended with SIGABRT, and what
// it hung at is returned; nothing for a child that ended by itself.
std::optional<std::string> AwaitChild(ChildProcess& child, const PlayChannel& channel, double hangSeconds,
    double startSeconds, const std::function<void()>& eachLook = {});
inline std::optional<std::string> AwaitChild(
    ChildProcess& child, const PlayChannel& channel, double hangSeconds)
{
    return AwaitChild(child, channel, hangSeconds, hangSeconds);
}

} // namespace e2e
