// The soak's judgement of a resident-memory curve (driver/memory_trend.h).
#include "driver/memory_trend.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace e2e;

// A sample every 2 s over 10 minutes of the given curve (KB over seconds).
std::vector<MemorySample> Curve(const std::function<double(double)>& kb)
{
    std::vector<MemorySample> samples;
    for (double t = 0.0; t <= 600.0; t += 2.0)
        samples.push_back({ t, kb(t) });
    return samples;
}

// A little noise of its own, the same every time: +-300 KB.
double Noise(double t)
{
    return 300.0 * std::sin(t * 12.9898) * std::cos(t * 4.1414);
}

TEST(MemoryTrendTest, OnlyMemoryThatKeepsGrowingAfterTheWarmUpIsGrowing)
{
    constexpr double kBase = 80000.0;
    constexpr double kAllowance = 4096.0;
    const struct {
        const char* what;
        std::function<double(double)> kb;
        bool growing;
    } cases[] = {
        { "flat with noise", [](double t) { return kBase + Noise(t); }, false },
        { "a leak of 1 MB a minute", [](double t) { return kBase + t * 1024.0 / 60.0 + Noise(t); }, true },
        { "a leak of 1 MB a minute starting after the warm-up",
            [](double t) { return kBase + std::max(0.0, t - 200.0) * 1024.0 / 60.0; }, true },
        { "a slow leak within the allowance", [](double t) { return kBase + t * 200.0 / 60.0 + Noise(t); },
            false },
        { "caches filling up to a level, still rising a little",
            [](double t) { return kBase + 30000.0 * (1.0 - std::exp(-t / 100.0)) + Noise(t); }, false },
        { "one step up as something loads once", [](double t) { return kBase + (t > 400.0 ? 20000.0 : 0.0); },
            false },
        { "growth only during the warm-up", [](double t) { return kBase + std::min(t, 100.0) * 200.0; },
            false },
        { "shrinking", [](double t) { return kBase - t * 20.0 + Noise(t); }, false },
    };
    for (const auto& c : cases) {
        const MemoryTrend trend = JudgeMemory(Curve(c.kb), 120.0, kAllowance);
        EXPECT_EQ(trend.growing, c.growing) << c.what << ": " << trend.Text();
        EXPECT_EQ(trend.samples, 241) << c.what;
    }
}

TEST(MemoryTrendTest, TooFewSamplesAfterTheWarmUpAreNotJudged)
{
    const auto leak = Curve([](double t) { return 80000.0 + t * 1000.0; });
    EXPECT_TRUE(JudgeMemory(leak, 586.0, 4096.0).growing) << "8 samples";
    const MemoryTrend few = JudgeMemory(leak, 590.0, 4096.0);
    EXPECT_EQ(few.samples, 6);
    EXPECT_FALSE(few.growing);
}

} // namespace
