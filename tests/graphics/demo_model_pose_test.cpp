// The demo models as the build packs them: objects that share a model show the pose of their
// own motion in every bone, whatever another object or their previous motion left in the
// shared frames.
#include "demo_data_fixture.h"
#include "graphics/xmodel.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace graphicstest;

// The combined matrix of every frame, by frame id, of an object at the origin that plays only
// `set` at track position `position`: each frame's own matrix is the set's keys at that time,
// the file's matrix (from a copy of the model no object has posed) where the set has none.
std::vector<dx::Matrix> PoseFromKeys(const cModelData& pristine, const dx::AnimationSet& set, double position)
{
    std::vector<dx::Matrix> pose(pristine.frameCount);
    const double t = set.GetPeriodicPosition(position);
    std::function<void(const dx::Frame*, const dx::Matrix&)> walk
        = [&](const dx::Frame* f, const dx::Matrix& parent) {
              for (; f; f = f->sibling) {
                  dx::Decomposed local;
                  dx::MatrixDecompose(f->transformationMatrix, &local);
                  for (uint32_t c = 0; c < set.GetNumAnimations(); ++c) {
                      if (f->name != set.GetAnimationName(c))
                          continue;
                      const dx::AnimationSet::Sample s = set.GetSRT(t, c);
                      local.scale = s.hasScale ? s.scale : local.scale;
                      local.rotation = s.hasRotation ? s.rotation : local.rotation;
                      local.translation = s.hasTranslation ? s.translation : local.translation;
                  }
                  const dx::Matrix combined = dx::MatrixCompose(local) * parent;
                  pose[static_cast<const ModelFrame*>(f)->frameId] = combined;
                  walk(f->firstChild, combined);
              }
          };
    walk(pristine.frameRoot, dx::Matrix::Identity());
    return pose;
}

struct Case {
    const char* member;
    int motionA; // played by one object, and first by the object that changes motion
    int motionB; // played by the other object, and second by the one that changes
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.member << " " << c.motionA << "/" << c.motionB;
}

class DemoModelPose : public DemoDataFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        DemoDataFixture::SetUp();
        if (HasFatalFailure())
            return;
        shared = Load(GetParam().member, 1);
        pristine = Load(GetParam().member, 1);
        ASSERT_TRUE(shared && shared->frameRoot && shared->controller) << GetParam().member;
        ASSERT_TRUE(pristine && pristine->frameRoot);
    }
    void TearDown() override
    {
        objects.clear();
        DemoDataFixture::TearDown();
    }

    cXmodel& Attach()
    {
        objects.push_back(std::make_unique<cXmodel>());
        objects.back()->AttachModel(gm().device, shared);
        return *objects.back();
    }

    // Every frame of the object's palette against the keys of its current motion, which
    // must play alone (its blend over).
    void ExpectPoseOfItsMotion(const cXmodel& x, const char* who)
    {
        SCOPED_TRACE(who);
        const cModelInstance& in = *x.instance;
        dx::TrackDesc track0, track1;
        in.controller->GetTrackDesc(0, &track0);
        in.controller->GetTrackDesc(1, &track1);
        ASSERT_FALSE(track1.enable) << "the blend has not ended";
        const std::vector<dx::Matrix> want
            = PoseFromKeys(*pristine, *in.motions[in.currentMotion].set, track0.position);
        for (const auto& [name, entry] : in.frameMatrices) {
            const dx::Matrix& got = *entry.matrix;
            const dx::Matrix& expected = want[entry.frame->frameId];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(got.m[r][c], expected.m[r][c], 1e-3f)
                        << "frame " << name << " in motion " << in.currentMotion << ", [" << r << "][" << c
                        << "]";
        }
    }

    cModelData* shared = nullptr;
    cModelData* pristine = nullptr;
    std::vector<std::unique_ptr<cXmodel>> objects;
};

TEST_P(DemoModelPose, TwoObjectsInDifferentMotionsEachShowTheirOwn)
{
    cXmodel& a = Attach();
    cXmodel& b = Attach();
    a.SetMotion(GetParam().motionA, 0.5f);
    b.SetMotion(GetParam().motionB, 0.5f);
    for (int frame = 0; frame < 40; ++frame) {
        a.Update(gm().device);
        b.Update(gm().device);
    }
    ExpectPoseOfItsMotion(a, "first object");
    ExpectPoseOfItsMotion(b, "second object, updated last");
}

TEST_P(DemoModelPose, AChangeOfMotionLeavesNothingOfTheOldOne)
{
    cXmodel& x = Attach();
    x.SetMotion(GetParam().motionA, 0.5f);
    for (int frame = 0; frame < 25; ++frame)
        x.Update(gm().device);
    x.SetMotion(GetParam().motionB, 0.5f);
    for (int frame = 0; frame < 25; ++frame)
        x.Update(gm().device);
    ExpectPoseOfItsMotion(x, "after the change");
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoModelPose,
    ::testing::Values(Case { "model/jus/jus.x", 1, 0 }, // walk, idle
        Case { "model/jus/jus.x", 4, 0 }, // knock-down, idle
        Case { "model/jus/jus.x", 6, 9 }, // a swing, the special attack
        Case { "model/enemy/kabo/kabo.x", 4, 0 }, Case { "model/enemy/kabo/kabo.x", 1, 6 },
        Case { "model/hime/hime.x", 1, 0 }));

} // namespace
