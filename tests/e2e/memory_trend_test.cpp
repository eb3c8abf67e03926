// The soak's judgement of a memory curve (driver/memory_trend.h).
#include "driver/memory_trend.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace e2e {

void PrintTo(MemoryVerdict verdict, std::ostream* out)
{
    constexpr const char* kNames[] = { "not judged (too few samples)", "not judged (no pairs)",
        "not judged (too little evidence)", "steady", "growing" };
    *out << kNames[static_cast<int>(verdict)];
}

} // namespace e2e

namespace {

using namespace e2e;

constexpr double kBase = 80000.0;
constexpr double kAllowance = 4096.0;
constexpr double kWarmUp = 120.0;

// A sample every 2 s over 10 minutes of the given curve (KB over seconds), with nothing new
// cached: in town but for 10 s of every 30 (a quest), each stay in town its own.
std::vector<MemorySample> Curve(const std::function<double(double)>& kb)
{
    std::vector<MemorySample> samples;
    for (double t = 0.0; t <= 600.0; t += 2.0)
        samples.push_back({ t, kb(t), 0, std::fmod(t, 30.0) >= 10.0, static_cast<long>(t / 30.0) });
    return samples;
}

// A little noise of its own, the same every time: +-300 KB.
double Noise(double t)
{
    return 300.0 * std::sin(t * 12.9898) * std::cos(t * 4.1414);
}

TEST(MemoryTrendTest, OnlyMemoryThatKeepsGrowingAfterTheWarmUpIsGrowing)
{
    const struct {
        const char* what;
        std::function<double(double)> kb;
        bool growing; // judged either way
    } cases[] = {
        { "flat with noise", [](double t) { return kBase + Noise(t); }, false },
        { "a leak of 1 MB a minute", [](double t) { return kBase + t * 1024.0 / 60.0 + Noise(t); }, true },
        { "a leak of 1 MB a minute starting after the warm-up",
            [](double t) { return kBase + std::max(0.0, t - 200.0) * 1024.0 / 60.0; }, true },
        { "a slow leak within the allowance", [](double t) { return kBase + t * 200.0 / 60.0 + Noise(t); },
            false },
        { "an uncounted cache filling up to a level, still rising a little",
            [](double t) { return kBase + 30000.0 * (1.0 - std::exp(-t / 100.0)) + Noise(t); }, false },
        { "one step up as something uncounted loads once",
            [](double t) { return kBase + (t > 400.0 ? 20000.0 : 0.0); }, false },
        { "growth only during the warm-up", [](double t) { return kBase + std::min(t, 100.0) * 200.0; },
            false },
        { "shrinking", [](double t) { return kBase - t * 20.0 + Noise(t); }, false },
    };
    for (const auto& c : cases) {
        const MemoryTrend trend = JudgeMemory(Curve(c.kb), kWarmUp, kAllowance);
        EXPECT_EQ(trend.verdict, c.growing ? MemoryVerdict::Growing : MemoryVerdict::Steady)
            << c.what << ": " << trend.Text();
        EXPECT_EQ(trend.samples, 160) << c.what;
        EXPECT_EQ(trend.sittings, 16) << c.what;
    }
}

// Ten minutes of play (or `seconds`), a quest every half minute: 10 s in the quest (30 MB more,
// not in town), then 20 s in town, each stay numbered by the quest before it. A quest that meets
// new content puts 650 KB into the caches as it starts, 1.3 MB a minute when every quest does.
// In town a reading now and then is caught 4 MB low (a texture freed and soon loaded again), and
// after every third quest the first reading is 8 MB high (the quest's memory not yet handed
// back). `leak` is the KB kept so far.
struct Play {
    std::function<bool(int quest)> newContent;
    std::function<double(double t, bool inQuest)> leak;
    double questLevelKbPerMinute = 0.0; // how the level in quests alone climbs
    double townStepKb = 0.0; // once, at 400 s, with nothing new cached
    double seconds = 600.0;
    std::function<double(int stay)> stayKb = [](int) { return 0.0; }; // uncounted, all through a stay
    int shortStay = -1; // a stay with one reading in town, its last, the others in a talk
    std::function<bool(double t)> talk = [](double) { return false; }; // a talk in town then
};

std::vector<MemorySample> Played(const Play& play)
{
    std::vector<MemorySample> samples;
    long cached = 0;
    int quests = 0;
    for (int i = 0; 2.0 * i <= play.seconds; ++i) {
        const double t = 2.0 * i;
        const int quest = static_cast<int>(t / 30.0);
        const double intoCycle = t - 30.0 * quest;
        for (; quests <= quest; ++quests)
            cached += play.newContent(quests);
        const bool inQuest = intoCycle < 10.0;
        double kb = kBase + 650.0 * static_cast<double>(cached) + play.leak(t, inQuest) + Noise(t);
        if (inQuest) {
            kb += 30000.0 + play.questLevelKbPerMinute * t / 60.0;
        } else {
            kb += play.stayKb(quest);
            if (intoCycle == 10.0 && quest % 3 == 0)
                kb += 8000.0;
            else if (i % 7 == 3)
                kb -= 4000.0;
        }
        if (t > 400.0)
            kb += play.townStepKb;
        const bool talking = play.talk(t) || (quest == play.shortStay && intoCycle < 28.0);
        samples.push_back({ t, kb, cached, !inQuest && !talking, quest });
    }
    return samples;
}

// A play and the verdict on it.
struct PlayCase {
    const char* what;
    Play play;
    MemoryVerdict verdict;
};

// New content at the first four quests only, then content already seen.
bool FirstFour(int quest)
{
    return quest < 4;
}

double NoLeak(double, bool)
{
    return 0.0;
}

constexpr auto steady = MemoryVerdict::Steady;
constexpr auto growing = MemoryVerdict::Growing;

TEST(MemoryTrendTest, WhatTheCachesKeepIsNotALeak)
{
    const auto every = [](int) { return true; };
    const auto everyOther = [](int quest) { return quest % 2 == 0; };
    const auto perMinute = [](double kb) { return [kb](double t, bool) { return kb * t / 60.0; }; };
    const PlayCase cases[] = {
        // Every stay in town after its own load: nothing to compare, whether it leaks or not.
        { "caches filling with new content all session long", { every, NoLeak },
            MemoryVerdict::NotJudgedNoPairs },
        { "a leak of 1 MB a minute, the caches filling at every quest", { every, perMinute(1024.0) },
            MemoryVerdict::NotJudgedNoPairs },
        { "caches filling in the first half, then content already seen",
            { [](int quest) { return quest < 10; }, NoLeak }, steady },
        // Five pairs, each of two neighbouring stays: too few to judge by.
        { "caches filling at two quests of three, and a slow leak of 1 MB a minute",
            { [](int quest) { return quest % 3 != 0; }, perMinute(1024.0) },
            MemoryVerdict::NotJudgedTooLittleEvidence },
        { "caches filling at every other quest, and a leak of 800 KB a minute",
            { everyOther, perMinute(800.0) }, growing },
        { "a leak of 2 MB a minute only while in a quest",
            { FirstFour,
                [](double t, bool) {
                    const double quests = std::floor(t / 30.0);
                    return 2048.0 / 60.0 * (10.0 * quests + std::min(t - 30.0 * quests, 10.0));
                } },
            growing },
        { "a leak of 1.7 MB a minute that shows only from one stay in town to the next",
            { everyOther, [](double t, bool) { return std::floor(t / 30.0) * 30.0 * 1700.0 / 60.0; } },
            growing },
        { "a leak of 1.7 MB a minute that freed blocks hide for its first three minutes",
            { everyOther, [](double t, bool) { return std::max(0.0, t - 180.0) * 1700.0 / 60.0; } },
            growing },
        { "a leak within the allowance, 300 KB a minute", { everyOther, perMinute(300.0) }, steady },
        { "the level in quests climbing, the town's steady", { FirstFour, NoLeak, 2048.0 }, steady },
        { "one step up in town with nothing new cached", { FirstFour, NoLeak, 0.0, 5000.0 }, steady },
    };
    for (const auto& c : cases) {
        const MemoryTrend trend = JudgeMemory(Played(c.play), kWarmUp, kAllowance);
        EXPECT_EQ(trend.verdict, c.verdict) << c.what << ": " << trend.Text();
        EXPECT_EQ(trend.samples, 160) << c.what;
    }
}

// Sessions of the soak's length, 20 minutes. A slope rests on enough pairs spread over enough
// of the time, or on none; a leak that begins late shows in the later half alone.
TEST(MemoryTrendTest, ASessionIsJudgedOnEnoughPairsAndALateLeakIsGrowing)
{
    constexpr double kSession = 1200.0;
    const auto from = [](double start, double kbPerMinute) {
        return [=](double t, bool) { return std::max(0.0, t - start) * kbPerMinute / 60.0; };
    };
    const auto tooLittle = MemoryVerdict::NotJudgedTooLittleEvidence;
    const PlayCase cases[] = {
        { "healthy, its only pair two neighbouring stays 200 KB apart",
            { [](int quest) { return quest != 20; }, NoLeak, 0.0, 0.0, kSession,
                [](int stay) { return stay == 20 ? 200.0 : 0.0; } },
            tooLittle },
        { "healthy, its pairs only among four neighbouring stays, 300 KB uncounted from the third on",
            { [](int quest) { return quest < 20 || quest > 22; }, NoLeak, 0.0, 0.0, kSession,
                [](int stay) { return stay >= 21 ? 300.0 : 0.0; } },
            tooLittle },
        { "healthy, its pairs only among six neighbouring stays, 300 KB uncounted from the fourth on",
            { [](int quest) { return quest < 20 || quest > 24; }, NoLeak, 0.0, 0.0, kSession,
                [](int stay) { return stay >= 22 ? 300.0 : 0.0; } },
            tooLittle },
        { "healthy, new content at the 33rd quest, and the last stay 10 MB high, from its only reading in "
          "town",
            { [](int quest) { return quest < 4 || quest == 32; }, NoLeak, 0.0, 0.0, kSession,
                [](int stay) { return stay == 39 ? 10000.0 : 0.0; }, 39 },
            steady },
        { "an uncounted level reached in the first third, then held",
            { FirstFour, [](double t, bool) { return std::min(t, 400.0) * 15.0; }, 0.0, 0.0, kSession },
            steady },
        { "a leak of 1 MB a minute, the caches filling at every quest of the later half only",
            { [](int quest) { return quest < 4 || quest >= 20; }, from(0.0, 1024.0), 0.0, 0.0, kSession },
            growing },
        { "a leak of 1.7 MB a minute that shows from one stay to the next, new content in every stay of the "
          "later "
          "half, a talk splitting each of them",
            { [](int quest) { return quest < 4 || quest >= 20; },
                [](double t, bool) { return std::floor(t / 30.0) * 30.0 * 1700.0 / 60.0; }, 0.0, 0.0,
                kSession, [](int) { return 0.0; }, -1,
                [](double t) { return t > 600.0 && std::fmod(t, 30.0) == 20.0; } },
            growing },
        { "a leak of 1 MB a minute whose later half holds one pair, one side a single reading 600 KB high",
            { [](int quest) { return quest < 4 || (quest >= 20 && quest != 31); }, from(0.0, 1024.0), 0.0,
                0.0, kSession, [](int stay) { return stay == 30 ? 600.0 : 0.0; }, 30 },
            growing },
        { "a leak of 2 MB a minute from minute 14.5 (11 MB kept)",
            { FirstFour, from(870.0, 2048.0), 0.0, 0.0, kSession }, growing },
        { "a leak of 3 MB a minute from minute 16.5 (10.5 MB kept)",
            { FirstFour, from(990.0, 3072.0), 0.0, 0.0, kSession }, growing },
        { "a leak of 1 MB a minute that stops at minute 16",
            { FirstFour, [](double t, bool) { return std::min(t, 960.0) * 1024.0 / 60.0; }, 0.0, 0.0,
                kSession },
            growing },
    };
    for (const auto& c : cases) {
        const MemoryTrend trend = JudgeMemory(Played(c.play), kWarmUp, kAllowance);
        EXPECT_EQ(trend.verdict, c.verdict) << c.what << ": " << trend.Text();
        if (c.verdict == tooLittle) {
            EXPECT_TRUE(
                trend.Text().ends_with(": memory not judged (too little evidence: fewer than 6 pairs, or "
                                       "over less than a third of the time)"))
                << trend.Text();
        }
    }
}

TEST(MemoryTrendTest, TooFewSamplesInTownAfterTheWarmUpAreNotJudged)
{
    // Five stays in town with quests between them, leaking 1 MB a second: eight samples make
    // ten pairs.
    std::vector<MemorySample> leak;
    for (const auto& [t, stay] : { std::pair { 130.0, 1L }, { 132.0, 1L }, { 140.0, 2L }, { 142.0, 2L },
             { 150.0, 3L }, { 152.0, 3L }, { 160.0, 4L }, { 170.0, 5L } })
        leak.push_back({ t, kBase + t * 1024.0, 0, true, stay });
    const MemoryTrend eight = JudgeMemory(leak, kWarmUp, kAllowance);
    EXPECT_EQ(eight.samples, 8);
    EXPECT_EQ(eight.sittings, 5);
    EXPECT_EQ(eight.verdict, MemoryVerdict::Growing) << eight.Text();
    leak.pop_back();
    const MemoryTrend seven = JudgeMemory(leak, kWarmUp, kAllowance);
    EXPECT_EQ(seven.samples, 7);
    EXPECT_EQ(seven.verdict, MemoryVerdict::NotJudgedTooFewSamples) << seven.Text();
    EXPECT_NE(seven.Text().find("memory not judged (too few samples"), std::string::npos) << seven.Text();

    auto inQuests = Curve([](double t) { return kBase + t * 1024.0; });
    for (MemorySample& sample : inQuests)
        sample.inTown = false;
    const MemoryTrend none = JudgeMemory(inQuests, kWarmUp, kAllowance);
    EXPECT_EQ(none.samples, 0);
    EXPECT_EQ(none.verdict, MemoryVerdict::NotJudgedTooFewSamples) << none.Text();
}

} // namespace
