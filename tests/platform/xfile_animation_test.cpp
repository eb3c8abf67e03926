/*
 * Loads small X files written as text and checks how their animation sets move the frames of the
 * loaded hierarchy. A controller holds the sets and the tracks that play them; AdvanceTime moves
 * the enabled tracks on, blends them by weight and writes the result into the frames' matrices.
 * The tests then mostly carry points through those matrices and compare where they land. Advancing
 * by 0 evaluates the pose at the present positions, which lets a test look at a position it has
 * set. A clone has tracks of its own but writes to the same frames.
 */
#include "platform/d3dx/animation_controller.h"
#include "platform/d3dx/animation_quaternion.h"
#include "xfile_test_fixtures.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.14159265f;

// Frame Hinge turns about y: set "Swing" from 0 to 90 degrees over 1 s and back by 2 s;
// set "Lift" moves it up from 0 to 4 over 0.5 s with no rotation keys. Frame Still is never
// animated. Ticks per second 100.
std::string AnimatedFile()
{
    // Key type 0 is rotation, as w, x, y, z, and type 2 is position. Tick 100 is 1 s at 100 ticks
    // a second, and w = y = 0.7071 is a quarter turn about y, since the cosine and sine of the
    // half angle, 45 degrees, are both 0.7071. Lift names its frame after its keys, so either
    // order has to load.
    return std::string(xfixture::kHeader) + R"(
AnimTicksPerSecond { 100; }
Frame Hinge {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 3,0,0,1;; }
  Frame Still { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,7,0,1;; } }
}
AnimationSet Swing {
  Animation {
    { Hinge }
    AnimationKey { 0; 3; 0;4;1,0,0,0;;, 100;4;0.70710678,0,0.70710678,0;;, 200;4;1,0,0,0;;; }
  }
}
AnimationSet Lift {
  Animation {
    AnimationKey { 2; 2; 0;3;3,0,0;;, 50;3;3,4,0;;; }
    { Hinge }
  }
}
)";
}

dx::Vec3 Carry(const dx::Matrix& m, dx::Vec3 p)
{
    // Points are row vectors, p times m, so the translation is the matrix's last row.
    return dx::Vec3TransformCoord(p, m);
}

void ExpectNear(const dx::Vec3& a, const dx::Vec3& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class XFileAnimation : public ::testing::Test {
protected:
    xfixture::LoadedHierarchy h { AnimatedFile() };
    dx::Frame* hinge() { return h.root; }
    dx::Frame* still() { return h.root->firstChild; }
    dx::AnimationController& ctrl() { return *h.controller; }
};

TEST_F(XFileAnimation, SetsKeepFileOrderWithTheirPeriods)
{
    ASSERT_EQ(h.result, gpu::kOk);
    ASSERT_TRUE(h.controller);
    ASSERT_EQ(ctrl().GetNumAnimationSets(), 2u);
    EXPECT_STREQ(ctrl().GetAnimationSet(0)->GetName(), "Swing");
    EXPECT_STREQ(ctrl().GetAnimationSet(1)->GetName(), "Lift");
    EXPECT_EQ(ctrl().GetAnimationSet(2), nullptr);
    EXPECT_DOUBLE_EQ(ctrl().GetAnimationSet(0)->GetPeriod(), 2.0);
    EXPECT_DOUBLE_EQ(ctrl().GetAnimationSet(1)->GetPeriod(), 0.5);
    // 5.5 less two periods of 2 is 1.5, and -0.5 plus one period is 1.5 as well.
    EXPECT_DOUBLE_EQ(ctrl().GetAnimationSet(0)->GetPeriodicPosition(5.5), 1.5);
    EXPECT_DOUBLE_EQ(ctrl().GetAnimationSet(0)->GetPeriodicPosition(-0.5), 1.5);
    EXPECT_DOUBLE_EQ(ctrl().GetAnimationSet(1)->GetPeriodicPosition(0.5), 0.0); // the end wraps to the start
    EXPECT_EQ(ctrl().GetMaxNumTracks(), 2u);

    // Two tracks exist for the two sets, but only the first starts enabled and with a set on it.
    dx::TrackDesc d0, d1;
    ASSERT_EQ(ctrl().GetTrackDesc(0, &d0), gpu::kOk);
    ASSERT_EQ(ctrl().GetTrackDesc(1, &d1), gpu::kOk);
    EXPECT_TRUE(d0.enable);
    EXPECT_EQ(ctrl().GetTrackAnimationSet(0), ctrl().GetAnimationSet(0));
    EXPECT_FALSE(d1.enable);
    EXPECT_EQ(ctrl().GetTrackAnimationSet(1), nullptr);
    EXPECT_EQ(ctrl().GetTrackDesc(2, &d0), gpu::kInvalidCall);
}

TEST_F(XFileAnimation, SamplesKeysAndSlerpsBetweenThem)
{
    ASSERT_TRUE(h.controller);
    struct Case {
        double advance;
        float degrees;
    };
    // Positions 0.5, 1.0, 1.5 and 2.5 (wrapped to 0.5) seconds.
    const Case cases[] = { { 0.5, 45 }, { 0.5, 90 }, { 0.5, 45 }, { 1.0, 45 } };
    // The advances add up in one controller, so the order of the cases matters. At 1.5 s the turn
    // is half way back from 90 to 0, hence 45 again.
    for (const Case& c : cases) {
        ctrl().AdvanceTime(c.advance);
        float a = c.degrees * kPi / 180.0f;
        // Rotation about y carries (1, 0, 0) to (cos a, 0, -sin a); the translation is the frame's own.
        ExpectNear(Carry(hinge()->transformationMatrix, { 1, 0, 0 }), { 3 + std::cos(a), 0, -std::sin(a) });
    }
    ExpectNear(Carry(still()->transformationMatrix, {}), { 0, 7, 0 });
}

TEST_F(XFileAnimation, MatrixAndQuaternionKeysOfOnePoseAgree)
{
    const float a = 30.0f * kPi / 180.0f;
    dx::Matrix r = dx::MatrixRotationYawPitchRoll(a, 0, 0) * dx::MatrixTranslation(1, 2, 3);
    std::string matrixKey;
    // to_string writes six decimals, well within the tolerance of 1e-4, and the last number takes
    // no comma because semicolons follow.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            matrixKey += std::to_string(r.m[i][j]) + (i == 3 && j == 3 ? "" : ",");
    dx::Quaternion q = dx::QuaternionRotationMatrix(dx::MatrixRotationYawPitchRoll(a, 0, 0));
    auto file = [](const std::string& key) {
        return std::string(xfixture::kHeader) + "Frame J {} AnimationSet S { Animation { {J} " + key + " } }";
    };
    xfixture::LoadedHierarchy byMatrix(file("AnimationKey { 4; 1; 0;16;" + matrixKey + ";;; }"));
    xfixture::LoadedHierarchy byParts(
        file("AnimationKey { 0; 1; 0;4;" + std::to_string(q.w) + "," + std::to_string(q.x) + ","
            + std::to_string(q.y) + "," + std::to_string(q.z) + ";;; } AnimationKey { 2; 1; 0;3;1,2,3;;; }"));
    ASSERT_TRUE(byMatrix.controller && byParts.controller);
    byMatrix.controller->AdvanceTime(0);
    byParts.controller->AdvanceTime(0);
    // Each unit point lands on one rotation row plus the translation, so each checks both parts of
    // the pose.
    for (dx::Vec3 p : { dx::Vec3 { 1, 0, 0 }, dx::Vec3 { 0, 1, 0 }, dx::Vec3 { 0, 0, 1 } }) {
        ExpectNear(Carry(byMatrix.root->transformationMatrix, p), Carry(r, p));
        ExpectNear(Carry(byParts.root->transformationMatrix, p), Carry(r, p));
    }
}

TEST_F(XFileAnimation, TwoTracksBlendByTheirWeights)
{
    ASSERT_TRUE(h.controller);
    // Track 0 holds Swing at 1 s (90 degrees, x 3); track 1 holds Lift half way (no turn, y 2).
    ctrl().SetTrackPosition(0, 1.0);
    ctrl().SetTrackAnimationSet(1, ctrl().GetAnimationSet(1));
    ctrl().SetTrackPosition(1, 0.25);
    ctrl().SetTrackEnable(1, true);
    struct Case {
        float w0;
        float w1;
        float degrees;
        float y;
    };
    // With 0.75 and 0.25, the 90 degrees shrink to 67.5 and y is 0.25 * 2 = 0.5. With 0.2 and 0.2,
    // each share is 0.2 / 0.4 = 0.5, the same as for 0.5 and 0.5.
    const Case cases[] = { { 1, 0, 90, 0 }, { 0.75f, 0.25f, 67.5f, 0.5f }, { 0.5f, 0.5f, 45, 1 },
        { 0, 1, 0, 2 }, { 0.2f, 0.2f, 45, 1 } }; // the weights count relative to their sum
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w0);
        ctrl().SetTrackWeight(0, c.w0);
        ctrl().SetTrackWeight(1, c.w1);
        // Zero time keeps both track positions where they were set, so only the weights differ
        // between cases.
        ctrl().AdvanceTime(0);
        float a = c.degrees * kPi / 180.0f;
        ExpectNear(Carry(hinge()->transformationMatrix, { 1, 0, 0 }), { 3 + std::cos(a), c.y, -std::sin(a) });
    }
}

TEST_F(XFileAnimation, ASingleTrackOfSmallWeightStillGivesItsWholePose)
{
    ASSERT_TRUE(h.controller);
    // The lone weight is divided by itself, 0.1 / 0.1 = 1, so the full 90 degrees appear.
    ctrl().SetTrackWeight(0, 0.1f);
    ctrl().AdvanceTime(1.0);
    ExpectNear(Carry(hinge()->transformationMatrix, { 1, 0, 0 }), { 3, 0, -1 });
}

TEST_F(XFileAnimation, OutputsNoEnabledTrackAnimatesKeepTheirMatrix)
{
    ASSERT_TRUE(h.controller);
    ctrl().AdvanceTime(0.5);
    dx::Matrix posed = hinge()->transformationMatrix;
    ctrl().SetTrackEnable(0, false);
    ctrl().AdvanceTime(0.5);
    // Compared bit by bit: the matrix must stay exactly as it was, not merely close to it.
    EXPECT_EQ(std::memcmp(&posed, &hinge()->transformationMatrix, sizeof posed), 0);
    EXPECT_EQ(ctrl().SetTrackAnimationSet(0, nullptr), gpu::kOk);
    EXPECT_EQ(ctrl().SetTrackEnable(5, true), gpu::kInvalidCall);
}

TEST_F(XFileAnimation, CloneSharesSetsAndFramesButHasItsOwnTracks)
{
    ASSERT_TRUE(h.controller);
    std::unique_ptr<dx::AnimationController> clone = ctrl().Clone(ctrl().GetMaxNumAnimationOutputs(),
        ctrl().GetMaxNumAnimationSets(), ctrl().GetMaxNumTracks(), ctrl().GetMaxNumEvents());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetAnimationSet(1), ctrl().GetAnimationSet(1));
    EXPECT_EQ(clone->SetTrackAnimationSet(0, ctrl().GetAnimationSet(1)), gpu::kOk);
    clone->AdvanceTime(0.25); // Lift half way moves the shared frame
    ExpectNear(Carry(hinge()->transformationMatrix, {}), { 3, 2, 0 });
    dx::TrackDesc source;
    ctrl().GetTrackDesc(0, &source);
    EXPECT_DOUBLE_EQ(source.position, 0.0);
    EXPECT_EQ(ctrl().GetTrackAnimationSet(0), ctrl().GetAnimationSet(0));
    // Swing has no position keys, so the frame's own translation returns and replaces the height
    // of 2 the clone had written.
    ctrl().AdvanceTime(1.0); // the cloned controller still plays Swing
    ExpectNear(Carry(hinge()->transformationMatrix, { 1, 0, 0 }), { 3, 0, -1 });
    // Zero outputs are too few for sets that animate a frame, so no clone is made.
    EXPECT_EQ(ctrl().Clone(0, 2, 2, 0), nullptr);

    // A set from another controller is refused.
    xfixture::LoadedHierarchy other(AnimatedFile());
    // The set comes from the same text, but sets are told apart by object and not by name.
    EXPECT_EQ(clone->SetTrackAnimationSet(0, other.controller->GetAnimationSet(0)), gpu::kInvalidCall);
}

TEST(XFileAnimationBinding, ChannelsDriveTheFirstFrameOfTheirNameAndIgnoreUnknownNames)
{
    const std::string text = std::string(xfixture::kHeader) + R"(
Frame A { Frame Dup {} }
Frame Dup {}
AnimationSet Move {
  Animation { { Dup } AnimationKey { 2; 1; 0;3;0,5,0;;; } }
  Animation { { Nowhere } AnimationKey { 2; 1; 0;3;9,9,9;;; } }
}
)";
    xfixture::LoadedHierarchy h(text);
    ASSERT_EQ(h.result, gpu::kOk);
    ASSERT_TRUE(h.controller);
    h.controller->AdvanceTime(0);
    // The Dup inside A comes before A's sibling of that name, so it alone moves; the Nowhere
    // channel drives nothing and takes no output.
    EXPECT_FLOAT_EQ(h.root->firstChild->transformationMatrix.m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(h.root->sibling->transformationMatrix.m[3][1], 0.0f);
    EXPECT_EQ(h.controller->GetMaxNumAnimationOutputs(), 2u); // A and the first Dup
}

// A one-shot motion as the model code drives it: a single-precision countdown of 1/60 s steps,
// after which the controller is advanced by 0 and holds its pose.
TEST_F(XFileAnimation, OneShotCountdownHoldsThePoseItReached)
{
    ASSERT_TRUE(h.controller);
    struct Case {
        float duration;
        // The update that first adds no time: 30 means 29 real steps, 61 means 60. Rounding in the
        // running float leaves a little over 0 after 60 steps of the second case.
        int stopsAtUpdate;
    };
    for (Case c : { Case { 0.5f, 30 }, Case { 1.0f, 61 } }) {
        SCOPED_TRACE(c.duration);
        xfixture::LoadedHierarchy run(AnimatedFile());
        dx::AnimationController& ac = *run.controller;
        const double period = ac.GetAnimationSet(0)->GetPeriod();
        // The whole period is fitted into the duration: 2 / 0.5 plays at four times the speed.
        ac.SetTrackSpeed(0, static_cast<float>(period / c.duration));
        const float dt = 0.016666668f;
        float remaining = c.duration;
        bool stopped = false;
        int stoppedAt = 0;
        for (int update = 1; update <= 80; ++update) {
            remaining -= dt;
            float step = dt;
            if (remaining <= 0 || stopped) {
                if (!stopped)
                    stoppedAt = update;
                stopped = true;
                step = 0;
            }
            ac.AdvanceTime(step);
        }
        EXPECT_EQ(stoppedAt, c.stopsAtUpdate);
        dx::TrackDesc d;
        ac.GetTrackDesc(0, &d);
        // For 0.5 s this is 29 * 0.0166667 * 4 = 1.9333. For 1 s it is about 2.0: the track's
        // position runs on and is not wrapped into the period.
        const double expectedPosition
            = (c.stopsAtUpdate - 1) * static_cast<double>(dt) * (period / c.duration);
        EXPECT_NEAR(d.position, expectedPosition, 1e-4);
        // The pose is the one of the last real step: Swing at that periodic position.
        dx::Matrix held = run.root->transformationMatrix;
        ac.AdvanceTime(0);
        EXPECT_EQ(std::memcmp(&held, &run.root->transformationMatrix, sizeof held), 0);
    }
}

} // namespace
