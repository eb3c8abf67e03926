#include "memory_trend.h"

#include <algorithm>
#include <cstdio>

namespace e2e {
namespace {

// Of one value or more.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

struct Sitting {
    long stay = 0;
    long content = 0;
    std::vector<double> seconds;
    std::vector<double> heldKb;
};

// The samples in town after the warm-up, a sitting for each stay and content, in the order
// they were first met.
std::vector<Sitting> Sittings(const std::vector<MemorySample>& curve, double warmUpSeconds)
{
    std::vector<Sitting> sittings;
    for (const MemorySample& sample : curve) {
        if (!sample.inTown || sample.seconds < warmUpSeconds)
            continue;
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

// The slopes in KB a second between every two levels from `from` on with the same content.
std::vector<double> SteadySlopes(const std::vector<Level>& levels, std::size_t from)
{
    std::vector<double> slopes;
    for (std::size_t i = from; i < levels.size(); ++i)
        for (std::size_t j = i + 1; j < levels.size(); ++j)
            if (levels[j].content == levels[i].content)
                slopes.push_back((levels[j].kb - levels[i].kb) / (levels[j].seconds - levels[i].seconds));
    return slopes;
}

// "+12", "-3", "+0".
std::string SignedWhole(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.0f", value);
    return text;
}

} // namespace

std::string MemoryTrend::Text() const
{
    std::string text = std::to_string(samples) + " samples in town after the warm-up in "
        + std::to_string(sittings) + " sittings";
    if (verdict == MemoryVerdict::NotJudgedTooFewSamples)
        return text + ": memory not judged (too few samples in town, fewer than " + std::to_string(kJudgedSamples)
            + ")";
    text += ", " + std::to_string(pairs) + " pairs with the same content";
    if (verdict == MemoryVerdict::NotJudgedNoPairs)
        return text + ": memory not judged (no stays in town to compare)";
    text += ", median slope " + SignedWhole(slopeKbPerMinute) + " KB a minute ("
        + (laterPairs > 0 ? SignedWhole(laterSlopeKbPerMinute) + " in the later half" : "no pair in the later half")
        + "): " + (Growing() ? "GROWING" : "steady");
    return text;
}

MemoryTrend JudgeMemory(const std::vector<MemorySample>& curve, double warmUpSeconds, double allowanceKb)
{
    const std::vector<Sitting> sittings = Sittings(curve, warmUpSeconds);
    MemoryTrend trend;
    for (const Sitting& sitting : sittings)
        trend.samples += static_cast<int>(sitting.seconds.size());
    trend.sittings = static_cast<int>(sittings.size());
    if (trend.samples < kJudgedSamples)
        return trend;

    std::vector<Level> levels;
    for (const Sitting& sitting : sittings)
        levels.push_back({ Median(sitting.seconds), Median(sitting.heldKb), sitting.content });
    std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.seconds < b.seconds; });
    const std::vector<double> slopes = SteadySlopes(levels, 0);
    trend.pairs = static_cast<int>(slopes.size());
    if (slopes.empty()) {
        trend.verdict = MemoryVerdict::NotJudgedNoPairs;
        return trend;
    }
    trend.slopeKbPerMinute = Median(slopes) * 60.0;
    const double span = levels.back().seconds - levels.front().seconds;
    std::size_t later = 0;
    while (levels[later].seconds < levels.front().seconds + span / 2.0)
        ++later;
    const std::vector<double> laterSlopes = SteadySlopes(levels, later);
    trend.laterPairs = static_cast<int>(laterSlopes.size());
    trend.laterSlopeKbPerMinute = laterSlopes.empty() ? trend.slopeKbPerMinute : Median(laterSlopes) * 60.0;
    const double slower = std::min(trend.slopeKbPerMinute, trend.laterSlopeKbPerMinute);
    trend.verdict = slower / 60.0 * span > allowanceKb ? MemoryVerdict::Growing : MemoryVerdict::Steady;
    return trend;
}

} // namespace e2e
