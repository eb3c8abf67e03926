// The demo's title on GL with the archive the build made: its smoke, drawn at a reduced
// resolution, shows what drawing it whole shows.
#include "../graphics/demo_data_fixture.h"
#include "../graphics/fake_clock.h"
#include "gl_task_fixture.h"
#include "scenes/scene_tasks.h"
#include "scenes/title_scene.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace gltest;

class DemoTitleSmoke : public GlTaskScene {
protected:
    void SetUp() override
    {
        OpenDeviceIn(graphicstest::FolderWithBuiltArchive(), 1280, 720);
        if (HasFatalFailure())
            return;
        StartTasks();
        CreateTask(0, TitleTask);
    }

    static cTitleScene* Title() { return static_cast<cTitleScene*>(GetTaskScene(&GetTaskPool()->slots[0])); }
};

struct Difference {
    int largest = 0; // in a channel
    int over4 = 0; // pixels with a channel more than 4 levels off
    double mean = 0; // over every channel of every pixel
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    Difference d;
    long long sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int off = std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF));
            worst = std::max(worst, off);
            sum += off;
        }
        d.largest = std::max(d.largest, worst);
        d.over4 += worst > 4 ? 1 : 0;
    }
    d.mean = double(sum) / double(a.size() * 3);
    return d;
}

TEST_F(DemoTitleSmoke, AtReducedResolutionTheFrameLooksAsDrawnWhole)
{
    graphicstest::FakeClock clock(5000);
    for (int f = 0; f < 40; ++f)
        Step();
    ASSERT_EQ(Title()->smoke.reducedResolution, 1);
    for (uint32_t seconds : { 3000u, 2500u }) {
        SCOPED_TRACE(seconds);
        clock.Advance(seconds); // the cloud has formed
        Title()->smoke.reducedResolution = 0;
        const auto whole = Frame();
        Title()->smoke.reducedResolution = 1;
        const auto reduced = Frame();
        const Difference d = Compare(whole, reduced);
        // Measured: 86 % of the pixels alike, 0.4 % more than 4 levels off, the worst 14 to 16
        // levels (a soft cloud of 40 to 70 pixels drawn from a 64-texel image), a mean of 0.12.
        EXPECT_LE(d.largest, 20);
        EXPECT_LE(d.over4, 1280 * 720 / 200);
        EXPECT_LT(d.mean, 0.2);
        EXPECT_GT(d.mean, 0.0) << "the smoke was not drawn at a reduced resolution";
    }
}

} // namespace
