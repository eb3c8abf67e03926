/*
 * Takes memory readings from the play channel one at a time, carrying each from asked to answered
 * to kept over successive looks.
 */
#include "reading_sampler.h"

namespace e2e {

std::optional<SampledReading> ReadingSampler::Look(double seconds)
{
    std::optional<SampledReading> kept;
    // A reading from frame 100 is settled once the counter shows 102. Leaving town meanwhile
    // clears inTown, but the sample is still kept.
    if (pending_ && channel_.frames.load(std::memory_order_acquire) >= pending_->frame + 2) {
        MemorySample& sample = pending_->sample;
        sample.inTown = sample.inTown && channel_.inTown.load() && channel_.content.load() == sample.content
            && channel_.townStays.load() == sample.stay;
        kept = pending_;
        pending_.reset();
    }
    if (asked_ > 0)
        if (const std::optional<PlayChannel::Reading> reading = channel_.Answer(asked_)) {
            const MemoryReading& memory = reading->memory;
            pending_ = SampledReading { { seconds, memory.heldKb, memory.content, reading->inTown,
                                            reading->stay, memory.residentKb },
                reading->frame };
            asked_ = 0;
        }
    if (asked_ == 0 && !pending_ && seconds >= nextAsk_) {
        asked_ = channel_.AskForReading();
        // Counts on from the schedule, not from now, so a late look does not shift later asks.
        nextAsk_ += sampleSeconds_;
    }
    return kept;
}

} // namespace e2e
