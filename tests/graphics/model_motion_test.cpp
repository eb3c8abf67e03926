/*
 * Plays motions on models built from generated X text and checks the tracks, matrices and flags
 * that come out. A typical test attaches an object to a loaded model, picks a motion with
 * SetMotion, calls Update a counted number of times and reads the instance behind the object.
 * Expected counts rest on one step of 1/60 s per Update. Objects can share a model, so they have
 * to go before the models, and both before the device.
 */
#include "graphics/camera.h"
#include "graphics/matrix_helpers.h"
#include "graphics/model_data.h"
#include "graphics/xmodel.h"
#include "graphics_fixture.h"
#include "model_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace graphicstest;

// One skinned strip of three bones (motions Idle and Walk, 1 s periods) and one static copy.
class ModelMotion : public GraphicsFixture {
protected:
    void SetUp() override
    {
        // The same file is loaded twice: index 0 keeps its motions, index 1 has none, as the last
        // argument decides. Attach takes these indices, so the order of the two calls matters.
        Start({ { "model/strip.x", Bytes(modelfixture::SkinnedStrip(3)) } });
        ASSERT_EQ(models.AddModel(gm().device, "model/strip.x", 1), gpu::kOk);
        ASSERT_EQ(models.AddModel(gm().device, "model/strip.x", 0), gpu::kOk);
    }
    void TearDown() override
    {
        objects.clear();
        models.Clear();
        Stop();
    }
    cXmodel& Attach(int model = 0)
    {
        objects.push_back(std::make_unique<cXmodel>());
        objects.back()->AttachModel(gm().device, models.at(model).model.get());
        return *objects.back();
    }
    static dx::TrackDesc Track(const cXmodel& x, uint32_t t)
    {
        dx::TrackDesc d;
        x.instance->controller->GetTrackDesc(t, &d);
        return d;
    }

    ModelList models;
    std::vector<std::unique_ptr<cXmodel>> objects;
};

TEST_F(ModelMotion, OneShotMotionsStopAtTheirLastFrameAndHoldThePose)
{
    // 0.5 s is 30 steps and stops on update 30, while 1.0 s is 60 steps and stops only on update
    // 61. The counts are written out because duration * 60 would miss the second case.
    struct Case {
        float duration;
        int stopsAt; // the update that sets the stopped flag
    } cases[] = { { 0.5f, 30 }, { 1.0f, 61 } };
    for (const Case& c : cases) {
        cXmodel& x = Attach();
        x.SetMotionOneShot(1, 0);
        x.SetMotion(1, c.duration);
        for (int u = 1; u < c.stopsAt; ++u) {
            x.Update(gm().device);
            ASSERT_EQ(x.instance->stopped, 0) << c.duration << " s, update " << u;
        }
        x.Update(gm().device);
        EXPECT_EQ(x.instance->stopped, 1) << c.duration;
        double held = Track(x, 0).position;
        // Entry 2 is B1, the bone Walk bends (Root, B0, B1, B2 from 0), so a pose that kept moving
        // would show here.
        dx::Matrix pose = x.instance->palette[2];
        for (int u = 0; u < 5; ++u)
            x.Update(gm().device);
        EXPECT_DOUBLE_EQ(Track(x, 0).position, held);
        EXPECT_EQ(std::memcmp(&pose, &x.instance->palette[2], sizeof pose), 0);
        // A change of motion starts it again.
        x.SetMotion(0, 1.0f);
        EXPECT_EQ(x.instance->stopped, 0);
    }
}

TEST_F(ModelMotion, LoopingMotionsPlayOnPastTheirTime)
{
    cXmodel& x = Attach();
    x.SetMotion(1, 0.5f);
    // 45 steps are 0.75 s, so the remaining time runs down to about -0.25 s. The track position
    // reaches 45 * 2 / 60 = 1.5 s, beyond the 1 s period, and is not wrapped back.
    for (int u = 0; u < 45; ++u)
        x.Update(gm().device);
    EXPECT_EQ(x.instance->stopped, 0);
    EXPECT_LT(x.instance->motions[1].remaining, 0.0f);
    // Speed 2: one second of the set per half second.
    EXPECT_NEAR(Track(x, 0).position, 45 * 2 * kModelTimeStep, 1e-4);
}

TEST_F(ModelMotion, AChangeBlendsFromTheOldMotionOverTheBlendTime)
{
    cXmodel& x = Attach();
    x.SetMotion(1, 1.0f);
    for (int u = 0; u < 20; ++u)
        x.Update(gm().device);
    // Read before SetMotion, because afterwards track 0 carries the new motion and the old one
    // goes on in track 1.
    double oldPosition = Track(x, 0).position;
    x.SetMotion(0, 1.0f);
    EXPECT_EQ(x.instance->previousMotion, 1);
    EXPECT_EQ(x.instance->currentMotion, 0);
    // Track 1 carries on the old motion from where it was.
    EXPECT_EQ(x.instance->controller->GetTrackAnimationSet(1), x.instance->motions[1].set);
    EXPECT_DOUBLE_EQ(Track(x, 1).position, oldPosition);
    EXPECT_DOUBLE_EQ(Track(x, 0).position, 0.0);
    // With steps of 1/60 s the blend takes 18 updates, the last one landing on either side
    // of 0.3 s by rounding.
    for (int k = 1; k <= 19; ++k) {
        x.Update(gm().device);
        float clock = x.instance->motions[0].blendClock;
        // While blending, the two weights add up to 1: at a clock of 0.15 s each is 0.5. Update 18
        // may take either branch, but 1 to 17 must still blend and 19 must be done.
        if (clock <= 0.3f) {
            ASSERT_LE(k, 18);
            EXPECT_FLOAT_EQ(Track(x, 0).weight, clock / 0.3f) << k;
            EXPECT_FLOAT_EQ(Track(x, 1).weight, 1.0f - clock / 0.3f) << k;
            EXPECT_TRUE(Track(x, 1).enable) << k;
        } else {
            ASSERT_GE(k, 18);
            EXPECT_FLOAT_EQ(Track(x, 0).weight, 1.0f);
            EXPECT_FALSE(Track(x, 1).enable);
        }
    }
    EXPECT_FALSE(Track(x, 1).enable);
}

TEST_F(ModelMotion, ABlendTimeOfZeroSwitchesAtOnce)
{
    cXmodel& x = Attach();
    x.SetMotionBlendTime(1, 0.0f);
    x.SetMotion(1, 1.0f);
    x.Update(gm().device);
    EXPECT_FLOAT_EQ(Track(x, 0).weight, 1.0f);
    EXPECT_FALSE(Track(x, 1).enable);
    // Also when the owner holds the pose before the clock has moved.
    x.SetMotionBlendTime(0, 0.0f);
    x.SetMotion(0, 1.0f);
    // With the flag set by hand the clock stays at 0, and dividing it by a blend time of 0 would
    // be 0 / 0. The new motion must get full weight all the same.
    x.instance->stopped = 1;
    x.Update(gm().device);
    EXPECT_FLOAT_EQ(Track(x, 0).weight, 1.0f);
    EXPECT_FALSE(Track(x, 1).enable);
}

// Asking for the motion already playing must not restart it: clock and position stay, while
// fitting the 1 s set into 0.25 s raises the track speed to 4.
TEST_F(ModelMotion, TheCurrentMotionOnlyHasItsSpeedRefreshed)
{
    cXmodel& x = Attach();
    x.SetMotion(1, 1.0f);
    for (int u = 0; u < 10; ++u)
        x.Update(gm().device);
    float clock = x.instance->motions[1].blendClock;
    double position = Track(x, 0).position;
    EXPECT_TRUE(x.instance->SetMotionSpeed(1, 0.25f));
    EXPECT_FALSE(x.instance->ChangeMotion(1));
    EXPECT_FLOAT_EQ(Track(x, 0).speed, 4.0f);
    EXPECT_FLOAT_EQ(x.instance->motions[1].blendClock, clock);
    EXPECT_DOUBLE_EQ(Track(x, 0).position, position);
}

TEST_F(ModelMotion, BadIndicesDurationsAndModelsWithoutMotionsChangeNothing)
{
    cXmodel& x = Attach();
    // The model has motions 0 and 1, so 2 is the first index out of range.
    EXPECT_FALSE(x.instance->SetMotionSpeed(2, 1.0f));
    EXPECT_FALSE(x.instance->ChangeMotion(2));
    EXPECT_FALSE(x.instance->SetMotionSpeed(1, 0.0f));
    EXPECT_FALSE(x.instance->SetMotionSpeed(1, -1.0f));
    x.SetMotionBlendTime(-1, 1.0f);
    x.SetMotionOneShot(5, 0);
    EXPECT_FLOAT_EQ(x.instance->motions[1].blendTime, kMotionBlendTime);

    // An object without motions still updates and returns 0; one without a model fails.
    cXmodel& still = Attach(1);
    EXPECT_TRUE(still.instance->motions.empty());
    EXPECT_FALSE(still.instance->ChangeMotion(0));
    still.SetMotion(0, 1.0f);
    EXPECT_EQ(still.Update(gm().device), 0);

    cXmodel empty;
    empty.SetMotion(0, 1.0f);
    EXPECT_EQ(empty.Update(nullptr), gpu::kFail);
}

TEST_F(ModelMotion, ObjectsSharingAModelKeepTheirOwnPose)
{
    cXmodel& walking = Attach();
    cXmodel& idle = Attach();
    walking.SetMotion(1, 1.0f);
    // After 40 steps Walk is at 0.667 s, its bend down from 40 to about 27 degrees. B2 sits one
    // unit from B1, so it is about sin 27 = 0.45 off the axis, well over the 0.1 asked for.
    for (int u = 0; u < 40; ++u) {
        walking.Update(gm().device);
        idle.Update(gm().device);
    }
    // B2 (frame 3) hangs from the bent B1 in one, straight above it in the other.
    const dx::Matrix& bent = walking.instance->palette[3];
    const dx::Matrix& straight = idle.instance->palette[3];
    EXPECT_NEAR(straight.m[3][0], 0.0f, 1e-5f);
    EXPECT_NEAR(straight.m[3][1], 2.0f, 1e-5f);
    EXPECT_GT(std::fabs(bent.m[3][0]), 0.1f);
}

TEST_F(ModelMotion, JointsAreFoundByNameInWorldSpace)
{
    cXmodel& x = Attach();
    x.position = { 10, 0, 0, 1 };
    x.Update(gm().device);
    FrameMatrixEntry* joint = x.instance->FindFrameMatrix("B2");
    ASSERT_NE(joint, nullptr);
    EXPECT_FLOAT_EQ(joint->matrix->m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(joint->matrix->m[3][1], 2.0f);
    EXPECT_EQ(x.instance->FindFrameMatrix("handend2_XM_Joint"), nullptr);
}

TEST_F(ModelMotion, WorldIsLocalThenRotationThenScaleThenTranslation)
{
    cXmodel& x = Attach(1);
    // Another order would show: scaling before the turn takes (1,0,0) to (2,0,0), then to
    // (0,0,-2), and ends at z = 5 instead of 4.
    x.work2 = dx::MatrixTranslation(1, 0, 0);
    x.rotation = { 0, 1.5707964f, 0, 1 };
    x.scale = { 2, 1, 3, 1 };
    x.position = { 5, 6, 7, 1 };
    x.Update(gm().device);
    dx::Vec3 p = dx::Vec3TransformCoord({ 0, 0, 0 }, x.world);
    // (1,0,0) turned a quarter about y goes to (0,0,-1), then scaled to (0,0,-3).
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, 6.0f, 1e-5f);
    EXPECT_NEAR(p.z, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(x.centre.y, 6.0f + x.height);
    EXPECT_EQ(std::memcmp(&x.instance->world, &x.world, sizeof x.world), 0);
}

// The map flag wins over the rest and gives 1. Without it, the sorted flag or an alpha below 1 is
// enough for 2, and each is tried alone.
TEST_F(ModelMotion, DrawListFollowsTheFlagsAndTheColour)
{
    struct Case {
        uint8_t map, sorted;
        float alpha;
        int kind;
    } cases[]
        = { { 0, 0, 1.0f, 0 }, { 1, 0, 1.0f, 1 }, { 1, 1, 0.5f, 1 }, { 0, 1, 1.0f, 2 }, { 0, 0, 0.99f, 2 } };
    cXmodel& x = Attach();
    for (const Case& c : cases) {
        x.mapFlag = c.map;
        x.sortedFlag = c.sorted;
        x.instance->colour.w = c.alpha;
        x.Update(gm().device);
        EXPECT_EQ(x.drawListKind, c.kind) << int(c.map) << int(c.sorted) << c.alpha;
    }
}

TEST_F(ModelMotion, AttachTakesTheBindPoseSphereAndRegisters)
{
    cXmodel& first = Attach();
    first.SetMotion(1, 1.0f);
    for (int u = 0; u < 30; ++u)
        first.Update(gm().device);
    // The frames now hold the bent pose; a later object still gets the file's sphere.
    cXmodel& second = Attach();
    EXPECT_FLOAT_EQ(second.height, first.height);
    EXPECT_NEAR(second.centre.y, 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(second.spheres[4].height, second.height);
    EXPECT_TRUE(GetOrderingTable().IsRegistered(&second));
    EXPECT_NE(second.flags & kDrawnFlag, 0u);
    // A static model's sphere comes from its mesh.
    cXmodel& map = Attach(1);
    // The strip spans x -1 to 1 and y 0 to 3, so its middle is at 1.5 and a sphere reaching the
    // corners has radius sqrt(1 + 2.25), about 1.8.
    EXPECT_NEAR(map.centre.y, 1.5f, 1e-5f);
    EXPECT_GT(map.height, 1.5f);
    // Destroyed objects must leave the ordering table, or the lists built next would hold dangling
    // pointers.
    objects.clear();
    GetOrderingTable().BuildLists();
    for (int l = 0; l < 3; ++l)
        EXPECT_TRUE(GetOrderingTable().List(l).empty());
}

} // namespace
