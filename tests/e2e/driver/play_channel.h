#pragma once

#include <atomic>

// What a player in a child process shares with its watcher (in memory both processes map):
// each frame is counted into it, and once the watcher sets the stop flag the player ends the
// program.
namespace e2e {

struct PlayChannel {
    std::atomic<long> frames { 0 };
    std::atomic<bool> stop { false };
};

} // namespace e2e
