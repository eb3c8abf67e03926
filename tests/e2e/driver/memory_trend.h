#pragma once

#include <string>
#include <vector>

// The soak's judgement of a memory curve: after the warm-up, whether the memory the game holds
// (memory_reading.h) keeps growing while nothing new is kept. It looks only at samples taken
// at the same place, in town, grouped into sittings: the samples of one stay in town with the
// same content (as many entries in each of the game's caches), a talk or a board in between or
// not. A sitting's level is the median of its samples. Between two sittings with the same
// content nothing new was kept, so the slope between their levels is a leak's or the game's
// churn; what a load keeps lies between sittings of other contents and is left out. The memory keeps growing
// when the median of those slopes, over the whole time judged and over its later half, carried
// over the whole time, is more than the allowance either way: a level reached by something
// uncounted slows down in the later half, and one step is not the median; a leak is both. A
// later half without such a pair leaves the judgement to the whole time. A curve with too few
// samples in town, or without a pair at all, is not judged: it says nothing either way.
namespace e2e {

struct MemorySample {
    double seconds; // since the session started
    double heldKb; // the memory the game holds
    long content = 0; // what the game's caches held (ContentCode)
    bool inTown = false; // taken in town, with the caches and the stay unchanged across the reading
    long stay = 0; // the stay in town it was taken in
    double residentKb = 0.0; // the process's resident memory, shown beside the judgement
};

enum class MemoryVerdict {
    NotJudgedTooFewSamples, // fewer than kJudgedSamples in town after the warm-up
    NotJudgedNoPairs, // no two sittings with the same content
    Steady,
    Growing,
};

constexpr int kJudgedSamples = 8;

struct MemoryTrend {
    int samples = 0; // in town after the warm-up
    int sittings = 0;
    int pairs = 0; // of sittings with the same content
    int laterPairs = 0; // of those, the pairs within the later half
    double slopeKbPerMinute = 0.0; // the median of the pairs' slopes
    double laterSlopeKbPerMinute = 0.0; // the same over the later half
    MemoryVerdict verdict = MemoryVerdict::NotJudgedTooFewSamples;

    bool Judged() const { return verdict == MemoryVerdict::Steady || verdict == MemoryVerdict::Growing; }
    bool Growing() const { return verdict == MemoryVerdict::Growing; }
    std::string Text() const;
};

MemoryTrend JudgeMemory(const std::vector<MemorySample>& curve, double warmUpSeconds, double allowanceKb);

} // namespace e2e
