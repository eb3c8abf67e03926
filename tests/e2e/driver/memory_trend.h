#pragma once

#include <string>
#include <vector>

// The soak's judgement of a resident-memory curve: after the warm-up, whether the memory
// keeps growing while nothing new is loaded. It looks only at samples taken at the same
// place, in town, grouped into sittings: the samples of one stay in town with the game's
// caches unchanged. A leak shows from one stay to the next more than within one (blocks freed
// in the heap take it first), and a sitting's level is the median of its samples, which one
// caught while a block is freed and soon taken again moves little. Between two sittings with
// the same caches nothing new was kept, so the slope between their levels is a leak's or the
// game's churn; what a load keeps rises between sittings on either side of it and is left
// out. The memory keeps growing when the median of those slopes, over the whole time judged
// and over its later half, carried over the whole time, is more than the allowance either
// way: a level reached by something uncounted slows down in the later half, and one step is
// not the median; a leak is both.
namespace e2e {

struct MemorySample {
    double seconds; // since the process started
    double residentKb;
    long cached = 0; // the most the game's caches have held so far, summed
    bool inTown = false; // taken in town, with the caches unchanged across the reading
};

struct MemoryTrend {
    int samples = 0; // in town after the warm-up
    int sittings = 0;
    int pairs = 0; // of sittings with the caches unchanged between them
    double slopeKbPerMinute = 0.0; // the median of the pairs' slopes
    double laterSlopeKbPerMinute = 0.0; // the same over the later half
    bool growing = false;

    std::string Text() const;
};

// Fewer than 8 samples in town after the warm-up are too few to judge: never growing.
MemoryTrend JudgeMemory(const std::vector<MemorySample>& curve, double warmUpSeconds, double allowanceKb);

} // namespace e2e
