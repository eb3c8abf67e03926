/*
 * Turns a curve of memory samples into a verdict and the sentence that reports it. JudgeMemory
 * groups the samples into sittings, reduces each to a level (median time, median memory) and has
 * Stretch compare levels of equal content, once over the whole time and once from its midpoint on.
 * Too few samples, no pairs or too little evidence each end the judgement early, in that order,
 * and MemoryTrend::Text stops at the same points, so it prints no figure that was not computed.
 */
#include "memory_trend.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace e2e {
namespace {

// Of one value or more.
double Median(std::vector<double> values)
{
    // Sorts its own copy, so the caller's samples keep their order. An empty vector would index
    // before the start, hence the check before the slopes' median.
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// The two vectors grow together, one entry each per sample, and hold at least one.
struct Sitting {
    long stay = 0;
    long content = 0;
    std::vector<double> seconds;
    std::vector<double> heldKb;
};

// The samples in town after the warm-up, a sitting for each stay and content.
std::vector<Sitting> Sittings(const std::vector<MemorySample>& curve, double warmUpSeconds)
{
    std::vector<Sitting> sittings;
    for (const MemorySample& sample : curve) {
        if (!sample.inTown || sample.seconds < warmUpSeconds)
            continue;
        // All sittings are searched, not just the last: when the content goes A, B, A within one
        // stay, the later A samples rejoin the first sitting. The medians of sittings can
        // therefore lie out of time order.
        auto sitting = std::find_if(sittings.begin(), sittings.end(),
            [&](const Sitting& s) { return s.stay == sample.stay && s.content == sample.content; });
        if (sitting == sittings.end())
            sitting = sittings.insert(sittings.end(), { sample.stay, sample.content, {}, {} });
        sitting->seconds.push_back(sample.seconds);
        sitting->heldKb.push_back(sample.heldKb);
    }
    return sittings;
}

struct Level {
    double seconds;
    double kb;
    long content;
};

// The time the intervals cover together.
double Covered(std::vector<std::pair<double, double>> intervals)
{
    std::sort(intervals.begin(), intervals.end());
    double covered = 0.0;
    // Below any start, so that the first interval counts from its own beginning.
    double reached = std::numeric_limits<double>::lowest();
    for (const auto& [from, to] : intervals)
        if (to > reached) {
            // Only the part past what is already covered counts: 0-10, 5-15 and 20-25 give 10 + 5
            // + 5 = 20.
            covered += to - std::max(from, reached);
            reached = to;
        }
    return covered;
}

// The pairs of levels with the same content from `from` seconds on, which the stretch reaches
// to its last level.
MemoryStretch Stretch(const std::vector<Level>& levels, double from)
{
    MemoryStretch stretch;
    std::vector<double> slopes;
    std::vector<std::pair<double, double>> intervals;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& a = levels[i];
        if (a.seconds < from)
            continue;
        // Levels that find no partner still lengthen the stretch, so the share covered is measured
        // against all of it.
        stretch.seconds = std::max(stretch.seconds, a.seconds - from);
        for (std::size_t j = i + 1; j < levels.size(); ++j) {
            const Level& b = levels[j];
            if (b.seconds < from || b.content != a.content)
                continue;
            // The order of the two does not matter, since swapping them flips both signs. 300 KB
            // more after 120 seconds is 150 KB a minute.
            slopes.push_back((b.kb - a.kb) / (b.seconds - a.seconds) * 60.0);
            // Covered needs the earlier time first, and the levels may not come in time order.
            intervals.emplace_back(std::min(a.seconds, b.seconds), std::max(a.seconds, b.seconds));
        }
    }
    stretch.pairs = static_cast<int>(slopes.size());
    stretch.coveredSeconds = Covered(std::move(intervals));
    if (!slopes.empty())
        stretch.slopeKbPerMinute = Median(std::move(slopes));
    return stretch;
}

// "+12", "-3", "+0".
std::string SignedWhole(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.0f", value);
    return text;
}

std::string Minutes(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds / 60.0);
    return text;
}

} // namespace

std::string MemoryStretch::Text() const
{
    return std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") + " with the same content over "
        + Minutes(coveredSeconds) + " of " + Minutes(seconds) + " minutes";
}

std::string MemoryTrend::Text() const
{
    std::string text = std::to_string(samples) + " samples in town after the warm-up in "
        + std::to_string(sittings) + " sittings";
    if (verdict == MemoryVerdict::NotJudgedTooFewSamples)
        return text + ": memory not judged (too few samples in town, fewer than "
            + std::to_string(kJudgedSamples) + ")";
    text += ", " + whole.Text();
    if (verdict == MemoryVerdict::NotJudgedNoPairs)
        return text + ": memory not judged (no stays in town to compare)";
    if (verdict == MemoryVerdict::NotJudgedTooLittleEvidence)
        return text + ": memory not judged (too little evidence: fewer than " + std::to_string(kEnoughPairs)
            + " pairs, or over less than a third of the time)";
    // The later half's figures are shown even when they had no say in the verdict, and are then
    // marked as too little to count.
    text += ", median slope " + SignedWhole(whole.slopeKbPerMinute) + " KB a minute (later half: ";
    if (later.pairs == 0)
        text += "no pair";
    else
        text += SignedWhole(later.slopeKbPerMinute) + ", " + later.Text()
            + (later.Evidence() ? "" : ", too little to count");
    return text + "): " + (Growing() ? "GROWING" : "steady");
}

MemoryTrend JudgeMemory(const std::vector<MemorySample>& curve, double warmUpSeconds, double allowanceKb)
{
    const std::vector<Sitting> sittings = Sittings(curve, warmUpSeconds);
    MemoryTrend trend;
    for (const Sitting& sitting : sittings)
        trend.samples += static_cast<int>(sitting.seconds.size());
    trend.sittings = static_cast<int>(sittings.size());
    // The verdict still has its default here, too few samples. Past this point there is at least
    // one level, which the dereferences of first and last rely on.
    if (trend.samples < kJudgedSamples)
        return trend;

    std::vector<Level> levels;
    for (const Sitting& sitting : sittings)
        levels.push_back({ Median(sitting.seconds), Median(sitting.heldKb), sitting.content });
    // Searched for by time, because the levels stand in the order their sittings began, not in
    // that of their medians.
    const auto [first, last] = std::minmax_element(
        levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.seconds < b.seconds; });
    trend.whole = Stretch(levels, first->seconds);
    // With levels from 600 to 3,000 seconds the later half begins at 1,800; pairs that reach back
    // before that are left out of it.
    trend.later = Stretch(levels, (first->seconds + last->seconds) / 2.0);
    if (trend.whole.pairs == 0) {
        trend.verdict = MemoryVerdict::NotJudgedNoPairs;
        return trend;
    }
    if (!trend.whole.Evidence()) {
        trend.verdict = MemoryVerdict::NotJudgedTooLittleEvidence;
        return trend;
    }
    const double span = trend.whole.seconds;
    const auto growth = [](double kbPerMinute, double seconds) { return kbPerMinute * seconds / 60.0; };
    const bool laterCounts = trend.later.Evidence();
    // With an allowance of 1,000 KB, 20 KB a minute over 3,600 seconds is 1,200 KB and exceeds it;
    // a later slope of 5 makes 300 KB and overrules that. Without evidence from the later half the
    // whole time decides alone.
    const bool growingThroughout = growth(trend.whole.slopeKbPerMinute, span) > allowanceKb
        && (!laterCounts || growth(trend.later.slopeKbPerMinute, span) > allowanceKb);
    // Carried over the later half's own length, not the span: 50 KB a minute over 1,800 seconds is
    // 1,500 KB, enough by itself even if the whole time's median is flat.
    const bool growingLate
        = laterCounts && growth(trend.later.slopeKbPerMinute, trend.later.seconds) > allowanceKb;
    trend.verdict = growingThroughout || growingLate ? MemoryVerdict::Growing : MemoryVerdict::Steady;
    return trend;
}

} // namespace e2e
