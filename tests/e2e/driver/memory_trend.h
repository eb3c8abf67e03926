#pragma once

#include <string>
#include <vector>

// The soak's judgement of a resident-memory curve: after the warm-up, whether the memory
// keeps growing. It does when each quarter of the samples after the warm-up averages more
// than the quarter before, and the line fitted to their later half, carried over their
// whole span, rises by more than the allowance: memory that climbs to a level and stays
// there (caches filling, a step as something loads once) slows down in the later half; a
// leak does not.
namespace e2e {

struct MemorySample {
    double seconds; // since the process started
    double residentKb;
};

struct MemoryTrend {
    int samples = 0; // after the warm-up
    double slopeKbPerMinute = 0.0; // of the line over all of them
    double laterSlopeKbPerMinute = 0.0; // of the line over their later half
    double quarterMeansKb[4] = {};
    bool growing = false;

    std::string Text() const;
};

// Fewer than 8 samples after the warm-up are too few to judge: never growing.
MemoryTrend JudgeMemory(const std::vector<MemorySample>& curve, double warmUpSeconds, double allowanceKb);

} // namespace e2e
