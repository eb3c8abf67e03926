/*
 * Checks the HP and SP window: its bars, six counters, layout and slides, read from its fields and
 * sprite slots after calls of Update. The window is built on the fixture's PlayerStatus and
 * follows it, so a test changes status, calls Update and looks at the result. Setup must run first
 * and requests the slide-in; Ready does this and steps on to kIdle. A slide out is requested by
 * writing state directly. Slots give screen positions, while a counter's position is relative to
 * the window's origin at (20, 20).
 */
#include "ui/status_window.h"
#include "window_fixture.h"
#include "world/progress_data.h"

#include <memory>
#include <vector>

namespace {

using graphicstest::SolidPng;
using uitest::Member;

class StatusWindowTest : public uitest::WindowFixture {
protected:
    std::vector<Member> Images() const override
    {
        return { { "sys/statusWindow.png", SolidPng(320, 96, 0xFFFFFFFF) },
            { "sys/statusgage.png", SolidPng(200, 20, 0xFFFFFFFF) },
            { "sys/hpgage.png", SolidPng(200, 20, 0xFFFF0000) },
            { "sys/spgage.png", SolidPng(200, 20, 0xFF0000FF) } };
    }
    void TearDown() override
    {
        // Destroyed before the base TearDown, so that its sprites are released while the fixture
        // still stands.
        window.reset();
        WindowFixture::TearDown();
    }

    // Set up and slid in.
    void Ready()
    {
        window->Setup();
        // The first update takes the slide-in request, the next 15 leave the window sliding, and
        // the 17th reaches kIdle and shows the numbers.
        Updates(17);
        ASSERT_EQ(window->state, cStatusWindow::kIdle);
    }
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            window->Update();
    }
    // k is 0 for HP and 1 for SP, which needs the SP bar to come directly after the HP bar in the
    // layer order.
    float BarWidth(int k) const { return Slot(window->layers[cStatusWindow::kHpBar + k].spriteSlot).width; }
    float MaxCounterX(int k) const
    {
        // Each value counter is followed by its maximum, so the SP maximum comes two places after
        // the HP maximum.
        return window->counters[cStatusWindow::kHpMaxCounter + 2 * k].position[0];
    }
    bool CounterCellShown(int k) const { return Slot(window->counters[k].cells[0].spriteSlot).shown == 1; }

    // Must stay declared before window: members are built in this order, and the window's
    // initialiser already takes status.
    PlayerStatus status;
    std::unique_ptr<cStatusWindow> window = std::make_unique<cStatusWindow>(status);
};

TEST_F(StatusWindowTest, BarsFollowTheValuesOverTheirMaximum)
{
    struct Case {
        int hp, maxHp, sp, maxSp;
        float hpWidth, spWidth;
    };
    // A bar is 200 x value / maximum wide: 200 x 30 / 45 = 133.33 and 200 x 5 / 20 = 50. A value
    // above its maximum is not limited, and a maximum of 0 gives width 0 instead of a division by
    // zero.
    const Case cases[] = {
        { 30, 45, 10, 10, 133.33333f, 200.0f }, { 0, 45, 5, 20, 0.0f, 50.0f },
        { 60, 45, 10, 10, 266.66666f, 200.0f }, // above the maximum: wider than the frame
        { 10, 0, 3, 0, 0.0f, 0.0f }, // no maximum: no bar
    };
    Ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        status.hp = c.hp;
        status.maxHp = c.maxHp;
        status.sp = c.sp;
        status.maxSp = c.maxSp;
        window->Update();
        EXPECT_FLOAT_EQ(BarWidth(0), c.hpWidth);
        EXPECT_FLOAT_EQ(BarWidth(1), c.spWidth);
        // A value changes the width alone; the height stays that of the 20-pixel image, even for
        // an empty bar.
        EXPECT_EQ(Slot(window->layers[cStatusWindow::kHpBar].spriteSlot).height, 20.0f);
    }
}

TEST_F(StatusWindowTest, CountersShowTheLevelOneAboveItsIndexAndTheOtherValues)
{
    status.levelIndex = 0;
    status.gold = 1234;
    Ready();
    // In the order level, gold, HP, HP maximum, SP, SP maximum. The last four are what a new
    // PlayerStatus holds, since the test sets only the level index and the gold.
    const std::vector<int> values = { 1, 1234, 45, 45, 10, 10 };
    for (int k = 0; k < cStatusWindow::kCounterCount; ++k) {
        EXPECT_EQ(window->counters[k].value, values[k]) << k;
        EXPECT_TRUE(CounterCellShown(k)) << k;
    }
    status.levelIndex = 4;
    window->Update();
    EXPECT_EQ(window->counters[cStatusWindow::kLevelCounter].value, 5);
    EXPECT_EQ(window->shownLevel, 5);
}

TEST_F(StatusWindowTest, TheLayoutStandsAroundTheBarCentres)
{
    Ready();
    // Origin (20, 20); the HP bar at (45, 32) with its centre (145, 42).
    EXPECT_FLOAT_EQ(SlotX(window->layers[cStatusWindow::kPanel].spriteSlot), 20.0f);
    // On the screen the bar stands at 20 + 45 = 65 and 20 + 32 = 52.
    EXPECT_FLOAT_EQ(SlotX(window->layers[cStatusWindow::kHpBar].spriteSlot), 65.0f);
    EXPECT_FLOAT_EQ(SlotY(window->layers[cStatusWindow::kHpBar].spriteSlot), 52.0f);
    EXPECT_FLOAT_EQ(SlotY(window->layers[cStatusWindow::kSpFrame].spriteSlot), 80.0f);
    EXPECT_EQ(Slot(window->layers[cStatusWindow::kHpBar].spriteSlot).priority, 9001);
    EXPECT_EQ(Slot(window->layers[cStatusWindow::kHpFrame].spriteSlot).priority, 9002);
    EXPECT_EQ(Slot(window->layers[cStatusWindow::kSpBar].spriteSlot).priority, 9002);
    EXPECT_EQ(Slot(window->layers[cStatusWindow::kSpFrame].spriteSlot).priority, 9003);
    const cNumberSprite2D& hp = window->counters[cStatusWindow::kHpCounter];
    // Relative to the origin, this is 13 left of and 10 above the bar's centre (145, 42).
    EXPECT_FLOAT_EQ(hp.position[0], 132.0f);
    EXPECT_FLOAT_EQ(hp.position[1], 32.0f);
    // Two pixels past the centre, plus ten for each of the two digits of 45.
    EXPECT_FLOAT_EQ(MaxCounterX(0), 145.0f + 2.0f + 20.0f);
    EXPECT_FLOAT_EQ(window->counters[cStatusWindow::kSpCounter].position[1], 60.0f);
    EXPECT_EQ(Slot(hp.cells[0].spriteSlot).priority, 9007);
    const cGMes& slash = window->slashes[0];
    ASSERT_TRUE(slash.cells[0].HasGlyph());
    // The 19-pixel slash starts 9 left of and 9 above the centre: 145 - 9 = 136 and 42 - 9 = 33.
    EXPECT_FLOAT_EQ(CellX(slash, 0), 20.0f + 136.0f);
    EXPECT_FLOAT_EQ(CellY(slash, 0), 20.0f + 33.0f);
    EXPECT_EQ(Slot(slash.cells[0].glyphLayer.spriteSlot).width, 19.0f);
    EXPECT_EQ(Slot(slash.cells[0].glyphLayer.spriteSlot).priority, 9010);
}

TEST_F(StatusWindowTest, AMaximumCounterMovesTenPixelsPerDigit)
{
    struct Step {
        int maxHp;
        float x;
    };
    status.maxHp = 250; // a game loaded with three digits starts in place
    status.hp = 250;
    Ready();
    EXPECT_FLOAT_EQ(MaxCounterX(0), 177.0f);
    // The place is 147 + 10 x digits, worked out anew in each update: 95 gives 167, 102 gives 177
    // and 1000 gives 187. It has to move back as well as forward.
    for (const Step& step : { Step { 95, 167.0f }, Step { 102, 177.0f }, Step { 1000, 187.0f } }) {
        status.maxHp = step.maxHp;
        window->Update();
        EXPECT_FLOAT_EQ(MaxCounterX(0), step.x) << step.maxHp;
    }
    // Also while sliding.
    window->state = cStatusWindow::kSlideOutRequested;
    status.maxHp = 9;
    // This update serves the slide request and still refreshes the counters: one digit gives 147 +
    // 10 = 157.
    window->Update();
    EXPECT_FLOAT_EQ(MaxCounterX(0), 157.0f);
}

TEST_F(StatusWindowTest, SlidingInShowsTheNumbersOnceThePanelHasArrived)
{
    window->Setup();
    EXPECT_EQ(window->state, cStatusWindow::kSlideInRequested);
    window->Update();
    EXPECT_EQ(window->state, cStatusWindow::kSlidingIn);
    // The slide starts 50 pixels left of the resting place, 20 - 50 = -30, with the layers fully
    // transparent.
    EXPECT_FLOAT_EQ(SlotX(window->layers[cStatusWindow::kPanel].spriteSlot), -30.0f);
    EXPECT_EQ(window->layers[cStatusWindow::kHpBar].alphaByte, 0);
    // That makes 16 updates; the numbers wait for the 17th, which also ends the slide.
    Updates(15);
    EXPECT_EQ(window->state, cStatusWindow::kSlidingIn);
    EXPECT_FALSE(CounterCellShown(cStatusWindow::kGoldCounter));
    EXPECT_EQ(ShownCells(window->slashes[1]), 0);
    window->Update();
    EXPECT_EQ(window->state, cStatusWindow::kIdle);
    EXPECT_TRUE(CounterCellShown(cStatusWindow::kGoldCounter));
    EXPECT_EQ(ShownCells(window->slashes[1]), 1);
    EXPECT_FLOAT_EQ(SlotX(window->layers[cStatusWindow::kPanel].spriteSlot), 20.0f);
}

TEST_F(StatusWindowTest, SlidingOutHidesTheNumbersAtOnceAndGlidesOutOverTenFrames)
{
    Ready();
    window->state = cStatusWindow::kSlideOutRequested;
    window->Update();
    // The state is kIdle again in the update that starts the glide, so it does not tell whether
    // the window is gone; the glide needs ten more updates.
    EXPECT_EQ(window->state, cStatusWindow::kIdle);
    for (int k = 0; k < cStatusWindow::kCounterCount; ++k)
        EXPECT_FALSE(CounterCellShown(k)) << k;
    EXPECT_EQ(ShownCells(window->slashes[0]), 0);
    std::vector<int> alphas;
    for (int i = 0; i < 10; ++i) {
        window->Update();
        alphas.push_back(window->layers[cStatusWindow::kPanel].alphaByte);
    }
    // The step is 255 / 10 cut to 25, so the first value is 230. Ten such steps would leave 5; the
    // last update sets 0 instead.
    EXPECT_EQ(alphas.front(), 230);
    EXPECT_EQ(alphas.back(), 0);
    EXPECT_FLOAT_EQ(SlotX(window->layers[cStatusWindow::kPanel].spriteSlot), -30.0f);
    EXPECT_FALSE(CounterCellShown(cStatusWindow::kHpCounter)) << "the refresh does not show them again";
}

TEST_F(StatusWindowTest, NothingHappensBeforeSetup)
{
    window->state = cStatusWindow::kSlideInRequested;
    window->Update();
    // The request stays unserved until Setup has run, and Update leaves level alone as well.
    EXPECT_EQ(window->state, cStatusWindow::kSlideInRequested);
    EXPECT_EQ(window->level, 0);
}

// Without the panel image the window still works, untextured.
class StatusWindowWithoutImagesTest : public StatusWindowTest {
protected:
    // An empty list gives the fixture no images; everything else is as in the base class.
    std::vector<Member> Images() const override { return {}; }
};

TEST_F(StatusWindowWithoutImagesTest, MissingImagesGiveUntexturedLayersThatStillSlide)
{
    window->Setup();
    Updates(17);
    EXPECT_EQ(window->state, cStatusWindow::kIdle);
    EXPECT_TRUE(CounterCellShown(cStatusWindow::kHpCounter));
    // HP is at its maximum here, but a full bar is as wide as its image, and that is 0.
    EXPECT_FLOAT_EQ(BarWidth(0), 0.0f);
    // The centre of a bar of no size is its corner.
    EXPECT_FLOAT_EQ(window->counters[cStatusWindow::kHpCounter].position[0], 32.0f);
}

} // namespace
