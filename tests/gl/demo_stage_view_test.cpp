// The demo stages on GL as the field camera sees them: from where the follow camera settles
// behind the player at a stage's start (about 105 units back and 38 up), the player is in
// sight: walls and rock between them face away from the camera and are not drawn.
#include "../graphics/demo_data_fixture.h"
#include "../graphics/model_objects.h"
#include "gl_scene_fixture.h"
#include "graphics/camera.h"
#include "graphics/model_data.h"
#include "graphics/shader_effect.h"
#include "graphics/xmodel.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

using namespace graphicstest;

// The graphics manager on GL over the archive the build made, with a 320 x 180 back buffer.
class DemoStageView : public gltest::GlScene,
                      protected ModelObjects,
                      public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        OpenDeviceIn(FolderWithBuiltArchive(), 320, 180);
        if (HasFatalFailure())
            return;
        skinned = GetShaderEffects().Get("effect/skinnedmesh.fx");
        ASSERT_NE(skinned->effect, nullptr);
    }
    void TearDown() override
    {
        ReleaseModels();
        GlScene::TearDown();
    }
};

TEST_P(DemoStageView, TheFollowCameraSeesThePlayerAtTheStart)
{
    const std::string member = GetParam();
    const dx::Vec3 start = ReadDemoWalk(member).start;
    ASSERT_EQ(models.AddModel(gm().device, member.c_str(), 0), gpu::kOk);
    ASSERT_EQ(models.AddModel(gm().device, "model/jus/jus.x", 1), gpu::kOk);
    cXmodel& stage = Attach(0);
    stage.mapFlag = 1;
    cXmodel& player = Attach(1);
    player.position = { start.x, start.y, start.z, 1 };
    player.Update(gm().device);

    const dx::Vec3 eye { start.x, start.y + 38, start.z - 105 };
    LookFrom(eye);
    Camera& c = GetCameras()[1];
    c.lookAt = { start.x, start.y + 8, start.z };
    c.view = dx::MatrixLookAtLH(c.eye, c.lookAt, c.up);

    const std::vector<uint32_t> with = Frame();
    player.flags &= ~kDrawnFlag;
    const std::vector<uint32_t> without = Frame();
    int stageCovered = 0, playerShown = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        stageCovered += (without[i] & 0x00FFFFFFu) != 0;
        playerShown += with[i] != without[i];
    }
    EXPECT_GT(stageCovered, static_cast<int>(with.size() / 4)) << "the stage fills little of the view";
    // The player is about a fifth of the view high: a few hundred pixels of 320 x 180.
    EXPECT_GT(playerShown, 150) << "the player is hidden";
}

INSTANTIATE_TEST_SUITE_P(Stages, DemoStageView,
    ::testing::Values("model/map/town/town.x", "model/map/siro/siro1.x", "model/map/heya/heya1.x",
        "model/situnai.x", "model/stageg.x", "model/grand/grand.x", "model/map/fild/fild7_2.x",
        "model/map/fild2/fild3_1.x", "model/map/fild3/fild11_0.x", "model/map/dan/fild7_2.x",
        "model/map/dan2/fild5_1.x", "model/map/dan3/fild9_3.x", "model/map/dan4/fild1.x",
        "model/map/dan5/fild6_2.x", "model/map/dan6/fild10_1.x"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        std::string name;
        for (const char* p = info.param; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
