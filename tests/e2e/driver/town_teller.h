#pragma once

#include "play_channel.h"

// What a player tells the soak's watcher each frame besides its count, for the memory
// judgement: what the game's caches hold now, whether the play walks free in town, and the
// stays in town so far (a stay lasts from coming into town to leaving it, through its talks,
// boards and save screens); then it takes the reading the watcher asked for, if one is.
namespace e2e {

class TownTeller {
public:
    // At the start of a frame, after the frame before has ended.
    void Tell(PlayChannel& channel, long frame);

    // The readings taken so far.
    long ReadingsTaken() const { return readingsTaken_; }

private:
    bool inTownField_ = false; // the town's field was up in the last frame
    long readingsTaken_ = 0;
};

} // namespace e2e
