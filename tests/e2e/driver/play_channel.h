#pragma once

#include <atomic>

// What a player in a child process shares with its watcher (in memory both processes map):
// each frame is counted into it, and once the watcher sets the stop flag the player ends the
// program.
namespace e2e {

class ChildProcess;

struct PlayChannel {
    std::atomic<long> frames { 0 };
    std::atomic<bool> stop { false };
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

// Waits until the child has ended, as long as its frames keep coming: a child whose frame count
// stands still for `hangSeconds` is ended with SIGABRT, and false is returned.
bool AwaitChild(ChildProcess& child, const PlayChannel& channel, double hangSeconds);

} // namespace e2e
