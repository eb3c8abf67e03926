#pragma once

#include "memory_trend.h"
#include "play_channel.h"

#include <optional>

// The soak's samples of a child's memory, as its watcher takes them from the play channel: one
// reading asked for at a time, every `sampleSeconds`; the child takes it at the start of its
// next frame (town_teller.h), and it is kept once the frame after has ended. It counts in town
// only when, at the watcher's look after that, the caches still hold the same content and the
// play is still in town in the same stay.
namespace e2e {

struct SampledReading {
    MemorySample sample;
    long frame = 0; // the frame it was taken at the start of
};

class ReadingSampler {
public:
    ReadingSampler(PlayChannel& channel, double sampleSeconds)
        : channel_(channel)
        , sampleSeconds_(sampleSeconds)
    {
    }

    // One look at the channel, `seconds` since the child started: the reading kept at it, if one is.
    std::optional<SampledReading> Look(double seconds);

private:
    PlayChannel& channel_;
    double sampleSeconds_;
    double nextAsk_ = 0.0;
    long asked_ = 0; // the reading asked for and not yet answered; 0 for none
    std::optional<SampledReading> pending_; // answered, waiting for the frame after to end
};

} // namespace e2e
