/*
 * Steps the tweens of a cCharLayer frame by frame and compares the layer's fields, and in places
 * its sprite slot, with worked values. A test starts a fade, move, scale, rotation or alpha
 * reference tween, then calls StepTweens, which returns true for as long as a tween had a frame to
 * play. The slide tests go through StepFrame instead and watch the busy flag. Starting a tween
 * over a running one first finishes the old one, and a last frame lands on the exact target
 * whatever rounding came before.
 */
#include "ui/char_layer.h"
#include "ui_fixture.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// A layer that records the alpha values it is set to.
class RecordingLayer : public cCharLayer {
public:
    void SetAlpha(float v) override
    {
        // Kept as the float passed in, so a test can tell an exact 255.0f from a value that merely
        // ends up as byte 255.
        alphaSets.push_back(v);
        cCharLayer::SetAlpha(v);
    }
    std::vector<float> alphaSets;
};

class CharLayerTest : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        ASSERT_GE(layer.CreateBlank(32, 32), 0);
    }
    void TearDown() override
    {
        // The layer is a fixture member and outlives TearDown, so its sprite is given back here,
        // before the base fixture is torn down.
        layer.Release();
        UiFixture::TearDown();
    }

    // Frame by frame as the owners step it: busy for exactly `frames` frames, then at rest.
    void ExpectBusyFor(int frames)
    {
        for (int i = 1; i <= frames; ++i) {
            layer.StepFrame();
            EXPECT_TRUE(layer.busy) << "frame " << i;
        }
        // The frame that reaches the target still counts as busy; one further call clears the
        // flag. With 15 frames that is the sixteenth.
        layer.StepFrame();
        EXPECT_FALSE(layer.busy) << "frame " << frames + 1;
    }

    RecordingLayer layer;
};

TEST_F(CharLayerTest, FadeRisesInWholeStepsAndSnapsOnItsLastFrame)
{
    layer.StartFade(0, 255, 15);
    EXPECT_EQ(layer.alphaByte, 0);
    for (int i = 1; i <= 15; ++i) {
        EXPECT_TRUE(layer.StepTweens()) << "step " << i;
        // 255 / 15 is 17, so no step needs rounding: 17, 34, and so on up to 255.
        EXPECT_EQ(layer.alphaByte, 17 * i) << "step " << i;
    }
    EXPECT_EQ(layer.alphaSets.back(), 255.0f);
    EXPECT_FALSE(layer.StepTweens());
    EXPECT_EQ(Slot(layer.spriteSlot).alpha, 255);
}

TEST_F(CharLayerTest, AFadeWithAStepThatIsNotWholeStillEndsExactly)
{
    layer.StartFade(255, 0, 10);
    std::vector<int> bytes;
    while (layer.StepTweens())
        bytes.push_back(layer.alphaByte);
    ASSERT_EQ(bytes.size(), 10u);
    // The step is -25.5 and the byte is rounded up: 229.5 gives 230, then 204.5 gives 205. Nine
    // steps thus lose 25 each and reach 30; a tenth would give 5, so the 0 comes from the snap.
    EXPECT_EQ(bytes[0], 230);
    EXPECT_EQ(bytes[8], 30);
    EXPECT_EQ(bytes[9], 0);
}

TEST_F(CharLayerTest, RestartingAFadeSnapsTheOldRunToItsTarget)
{
    layer.StartFade(0, 255, 15);
    layer.StepTweens();
    layer.StepTweens();
    layer.alphaSets.clear();
    layer.StartFade(100, 0, 4);
    // Two writes in this order: the old fade's target, then the new fade's start.
    EXPECT_EQ(layer.alphaSets, (std::vector<float> { 255.0f, 100.0f }));
    EXPECT_EQ(layer.alphaByte, 100);
    layer.StepTweens();
    EXPECT_EQ(layer.alphaByte, 75);
}

TEST_F(CharLayerTest, AFadeOfZeroFramesOnlySetsItsStart)
{
    layer.StartFade(40, 200, 0);
    EXPECT_EQ(layer.alphaByte, 40);
    // No frames means no per-frame change, so 160 is never divided by 0.
    EXPECT_EQ(layer.fadeTween.delta, 0.0f);
    EXPECT_FALSE(layer.StepTweens());
    EXPECT_EQ(layer.alphaByte, 40);
}

TEST_F(CharLayerTest, MoveEasesOutAndEndsExactlyOnTheTarget)
{
    layer.SetPosition(0, 0);
    layer.MoveTo(100, 0, 15);
    std::vector<float> xs;
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(layer.StepTweens());
        xs.push_back(layer.position[0]);
    }
    EXPECT_EQ(xs[0], 0.0f);
    // Fifteen frames span 14 intervals, as the first stays on the start. The second is at t =
    // 1/14, and 100 * (1 - (13/14)^2) is 13.78.
    EXPECT_NEAR(xs[1], 13.78f, 0.01f);
    EXPECT_EQ(xs[14], 100.0f);
    EXPECT_EQ(SlotX(layer.spriteSlot), 100.0f);
    EXPECT_FALSE(layer.StepTweens());
}

TEST_F(CharLayerTest, ShortAndEmptyMoves)
{
    layer.SetPosition(5, 5);
    layer.MoveTo(20, 30, 1);
    // With a single frame there is no interval to ease over; the move goes straight to its target.
    EXPECT_TRUE(layer.StepTweens());
    EXPECT_EQ(layer.position[0], 20.0f);
    EXPECT_EQ(layer.position[1], 30.0f);
    EXPECT_FALSE(layer.StepTweens());

    layer.MoveTo(90, 90, 0);
    EXPECT_FALSE(layer.StepTweens());
    layer.MoveTo(90, 90, -7);
    EXPECT_FALSE(layer.StepTweens());
    EXPECT_EQ(layer.position[0], 20.0f);
}

TEST_F(CharLayerTest, AMoveStartedDuringAMoveSnapsToTheOldTargetFirst)
{
    layer.SetPosition(0, 0);
    layer.MoveTo(100, 0, 15);
    layer.StepTweens();
    layer.StepTweens();
    layer.MoveTo(100, 50, 3);
    // The new path begins at the old target, not at the 13.78 reached after two steps.
    EXPECT_EQ(layer.pathStart[0], 100.0f);
    EXPECT_EQ(layer.pathStart[1], 0.0f);
    for (int i = 0; i < 3; ++i)
        layer.StepTweens();
    EXPECT_EQ(layer.position[1], 50.0f);
}

TEST_F(CharLayerTest, AVeryLongMoveCostsNoMemoryAndStartsInPlace)
{
    layer.SetPosition(10, 10);
    layer.MoveTo(500, 10, std::numeric_limits<int>::max());
    EXPECT_TRUE(layer.StepTweens());
    EXPECT_EQ(layer.position[0], 10.0f);
    EXPECT_TRUE(layer.StepTweens());
    // The second step covers about 490 * 2 / 2147483646 pixels, far below what a float near 10 can
    // show, hence the tolerance.
    EXPECT_NEAR(layer.position[0], 10.0f, 1e-3f);
    EXPECT_EQ(layer.pathLeft, std::numeric_limits<int>::max() - 2);
}

TEST_F(CharLayerTest, SlideInJumpsAsideAndGlidesBackInFifteenFrames)
{
    layer.SetPosition(300, 200);
    layer.SlideInFrom(250, 200);
    EXPECT_EQ(layer.position[0], 250.0f);
    for (int i = 0; i < 14; ++i) {
        layer.StepTweens();
        EXPECT_LT(layer.position[0], 300.0f) << "step " << i + 1;
    }
    layer.StepTweens();
    EXPECT_EQ(layer.position[0], 300.0f);
    EXPECT_EQ(layer.position[1], 200.0f);
}

// The aside point is home minus distance, so a negative distance lies to the right: 300 - (-450)
// is 750.
struct SlideCase {
    const char* name;
    int frames;
    float distance;
};

// Each slide starts on a hidden layer away from its end, so a wrong side, a missing first
// placement or a wrong show shows.
class CharLayerSlideTest : public CharLayerTest, public testing::WithParamInterface<SlideCase> {
protected:
    void SetUp() override
    {
        CharLayerTest::SetUp();
        layer.Hide();
        layer.SetPosition(7, 9);
    }
};

TEST_P(CharLayerSlideTest, SlideInComesFromAsideShownAndEndsOpaqueAtHome)
{
    const SlideCase c = GetParam();
    layer.SlideInTo(300, 200, c.frames, c.distance);
    EXPECT_TRUE(layer.shown);
    EXPECT_EQ(layer.position[0], 300 - c.distance);
    EXPECT_EQ(layer.position[1], 200.0f);
    EXPECT_EQ(layer.alphaByte, 0);
    ExpectBusyFor(c.frames);
    EXPECT_EQ(layer.position[0], 300.0f);
    EXPECT_EQ(layer.position[1], 200.0f);
    EXPECT_EQ(layer.alphaByte, 255);
}

TEST_P(CharLayerSlideTest, SlideOutLeavesFromHomeAndEndsTransparentAside)
{
    const SlideCase c = GetParam();
    layer.SlideOutFrom(300, 200, c.frames, c.distance);
    // The flag drops as the slide starts, while the sprite is still opaque and has its frames to
    // play.
    EXPECT_FALSE(layer.shown);
    EXPECT_EQ(layer.position[0], 300.0f);
    EXPECT_EQ(layer.alphaByte, 255);
    ExpectBusyFor(c.frames);
    EXPECT_EQ(layer.position[0], 300 - c.distance);
    EXPECT_EQ(layer.position[1], 200.0f);
    EXPECT_EQ(layer.alphaByte, 0);
}

INSTANTIATE_TEST_SUITE_P(Slides, CharLayerSlideTest,
    testing::Values(SlideCase { "FromTheLeft", cCharLayer::kSlideFrames, cCharLayer::kSlideDistance },
        SlideCase { "Quicker", 10, cCharLayer::kSlideDistance }, SlideCase { "FromTheRight", 15, -450.0f }),
    [](const testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

TEST_F(CharLayerTest, ASlideByDefaultTakesFifteenFramesOverFiftyPixels)
{
    layer.SlideInTo(300, 200);
    EXPECT_EQ(layer.position[0], 250.0f);
    EXPECT_EQ(layer.pathLeft, 15);
    EXPECT_EQ(layer.fadeTween.frames, 15);
    layer.SlideOutFrom(300, 200);
    EXPECT_EQ(layer.pathTarget[0], 250.0f);
    EXPECT_EQ(layer.pathLeft, 15);
    EXPECT_EQ(layer.fadeTween.frames, 15);
}

TEST_F(CharLayerTest, ScaleRotationAndReferenceSnapToTheirTargets)
{
    layer.StartScale(1.0f, 2.0f, 3);
    layer.StartRotation(0.0f, 100.0f, 7);
    layer.StartAlphaRefFade(255, 0, 6);
    // The tweens last 3, 7 and 6 frames; StepTweens stays true until the longest, the rotation,
    // has ended.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(layer.StepTweens());
    EXPECT_EQ(layer.scale[0], 2.0f);
    EXPECT_EQ(layer.scale[1], 2.0f);
    EXPECT_EQ(layer.rotation, 100.0f);
    EXPECT_EQ(layer.alphaRef, 0);
    EXPECT_EQ(Slot(layer.spriteSlot).alphaRef, 0);
    EXPECT_EQ(Slot(layer.spriteSlot).scaleMatrix.m[0][0], 2.0f);
    EXPECT_FALSE(layer.StepTweens());
}

TEST_F(CharLayerTest, AlphaReferenceStepsAreTruncated)
{
    layer.StartAlphaRefFade(0, 10, 4);
    std::vector<int> refs;
    while (layer.StepTweens())
        refs.push_back(layer.alphaRef);
    // The step of 2.5 is added to the held whole number and cut: 2.5 to 2, 4.5 to 4, 6.5 to 6. The
    // last frame snaps to 10 instead of giving 8.
    EXPECT_EQ(refs, (std::vector<int> { 2, 4, 6, 10 }));
}

TEST_F(CharLayerTest, TweensCountDownOnALayerWithoutASprite)
{
    cCharLayer bare;
    bare.StartFade(0, 255, 5);
    bare.MoveTo(40, 0, 3);
    int steps = 0;
    while (bare.StepTweens())
        ++steps;
    // The longer of the two tweens sets the count. Alpha and position keep their defaults, since
    // the setters do nothing without a sprite.
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(bare.alphaByte, 255);
    EXPECT_EQ(bare.position[0], 0.0f);
    EXPECT_EQ(bare.spriteSlot, -1);
}

TEST_F(CharLayerTest, ResetStopsEveryTween)
{
    layer.StartFade(0, 255, 9);
    layer.MoveTo(9, 9, 9);
    layer.busy = true;
    layer.ResetTweens();
    EXPECT_FALSE(layer.busy);
    EXPECT_FALSE(layer.StepTweens());
    // The fade stays at its start of 0: a reset drops the tween without snapping to 255.
    EXPECT_EQ(layer.alphaByte, 0);
}

} // namespace
