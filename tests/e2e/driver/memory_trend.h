#pragma once

#include <string>
#include <vector>

// The soak's judgement of a memory curve: after the warm-up, whether the memory the game holds
// (memory_reading.h) keeps growing while nothing new is kept. It looks only at samples taken
// at the same place, in town, grouped into sittings: the samples of one stay in town with the
// same content (as many entries in each of the game's caches), a talk or a board in between or
// not. A sitting's level is the median of its samples. Between two sittings with the same
// content nothing new was kept, so the slope between their levels is a leak's or the game's
// churn; what a load keeps lies between sittings of other contents and is left out.
//
// A stretch of the time judged (the whole of it, from its first sitting to its last, or its
// later half) gives evidence when it holds at least kEnoughPairs such pairs and the times
// between their two sittings cover at least a third of it (kEnoughCover), so that its slope,
// the median of its pairs', is never carried more than three times as far as they reach. The
// memory keeps growing when
// - the whole time's slope, carried over it, is more than the allowance, and so is the later
//   half's carried over the whole time, where the later half gives evidence (a level reached
//   by something uncounted slows down in the later half, and one step is not the median; a
//   leak is both); or
// - the later half gives evidence and its slope, carried over the later half alone, is more
//   than the allowance (a leak that begins late, which the whole time's median does not see).
// A curve with too few samples in town, without a pair, or whose whole time gives too little
// evidence, is not judged: it says nothing either way.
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
    NotJudgedTooLittleEvidence, // the whole time judged gives too little evidence
    Steady,
    Growing,
};

constexpr int kJudgedSamples = 8;
constexpr int kEnoughPairs = 6;
constexpr double kEnoughCover = 1.0 / 3.0; // "a third" in the text

// The pairs of sittings with the same content within a stretch of the time judged.
struct MemoryStretch {
    double seconds = 0.0; // from the stretch's start to its last sitting
    int pairs = 0;
    double coveredSeconds = 0.0; // of the stretch, the time between the two sittings of some pair
    double slopeKbPerMinute = 0.0; // the median of the pairs' slopes

    bool Evidence() const { return pairs >= kEnoughPairs && coveredSeconds >= kEnoughCover * seconds; }
    // "P pairs over C of S minutes".
    std::string Text() const;
};

struct MemoryTrend {
    int samples = 0; // in town after the warm-up
    int sittings = 0;
    MemoryStretch whole;
    MemoryStretch later;
    MemoryVerdict verdict = MemoryVerdict::NotJudgedTooFewSamples;

    bool Judged() const { return verdict == MemoryVerdict::Steady || verdict == MemoryVerdict::Growing; }
    bool Growing() const { return verdict == MemoryVerdict::Growing; }
    std::string Text() const;
};

MemoryTrend JudgeMemory(const std::vector<MemorySample>& curve, double warmUpSeconds, double allowanceKb);

} // namespace e2e
