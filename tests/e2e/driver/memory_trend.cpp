#include "memory_trend.h"

#include <cstdio>

namespace e2e {
namespace {

using Samples = std::vector<MemorySample>;

// The slope in KB a second of the least-squares line through samples [from, to).
double Slope(const Samples& s, std::size_t from, std::size_t to)
{
    const double n = static_cast<double>(to - from);
    double meanT = 0.0;
    double meanKb = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        meanT += s[i].seconds / n;
        meanKb += s[i].residentKb / n;
    }
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        covariance += (s[i].seconds - meanT) * (s[i].residentKb - meanKb);
        variance += (s[i].seconds - meanT) * (s[i].seconds - meanT);
    }
    return variance > 0.0 ? covariance / variance : 0.0;
}

} // namespace

std::string MemoryTrend::Text() const
{
    char text[256];
    std::snprintf(text, sizeof text,
        "%d samples after the warm-up, %+.1f KB a minute (%+.1f in the later half), quarter means %.0f %.0f "
        "%.0f %.0f KB: %s",
        samples, slopeKbPerMinute, laterSlopeKbPerMinute, quarterMeansKb[0], quarterMeansKb[1],
        quarterMeansKb[2], quarterMeansKb[3], growing ? "GROWING" : "steady");
    return text;
}

MemoryTrend JudgeMemory(const std::vector<MemorySample>& curve, double warmUpSeconds, double allowanceKb)
{
    Samples kept;
    for (const MemorySample& sample : curve)
        if (sample.seconds >= warmUpSeconds)
            kept.push_back(sample);
    MemoryTrend trend;
    trend.samples = static_cast<int>(kept.size());
    if (kept.size() < 8)
        return trend;

    trend.slopeKbPerMinute = Slope(kept, 0, kept.size()) * 60.0;
    const double laterSlope = Slope(kept, kept.size() / 2, kept.size());
    trend.laterSlopeKbPerMinute = laterSlope * 60.0;
    bool rising = true;
    for (int q = 0; q < 4; ++q) {
        const std::size_t from = kept.size() * q / 4;
        const std::size_t to = kept.size() * (q + 1) / 4;
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i)
            sum += kept[i].residentKb;
        trend.quarterMeansKb[q] = sum / static_cast<double>(to - from);
        if (q > 0 && trend.quarterMeansKb[q] <= trend.quarterMeansKb[q - 1])
            rising = false;
    }
    const double span = kept.back().seconds - kept.front().seconds;
    trend.growing = rising && laterSlope * span > allowanceKb;
    return trend;
}

} // namespace e2e
