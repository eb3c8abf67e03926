// The demo stages on GL as the field camera sees them: from where the follow camera settles
// behind the player at a stage's start (about 105 units back and 38 up), the player is in
// sight: walls and rock between them face away from the camera and are not drawn.
#include "../graphics/model_objects.h"
#include "gl_scene_fixture.h"
#include "graphics/camera.h"
#include "graphics/model_data.h"
#include "graphics/shader_effect.h"
#include "graphics/xmodel.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace graphicstest;

// The start of a stage from its floor samples, as xrig writes them.
dx::Vec3 StartOf(const std::string& member)
{
    std::string path = std::string(VALNERIA_BUILD_DIR) + "/gen/walk/" + member;
    path.replace(path.rfind(".x"), 2, ".walk");
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string what;
        dx::Vec3 p;
        if (words >> what >> p.x >> p.y >> p.z && what == "start")
            return p;
    }
    ADD_FAILURE() << "no start in " << path;
    return {};
}

// The graphics manager on GL over the archive the build made, with a 320 x 180 back buffer.
class DemoStageView : public gltest::GlScene,
                      protected ModelObjects,
                      public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        GL_DRIVER_LEAKS_BEGIN();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder = std::make_unique<testsupport::TempDir>(true);
        std::filesystem::create_directories(*folder / "data");
        std::filesystem::create_symlink(
            std::filesystem::path(VALNERIA_BUILD_DIR) / "game/data/Data1.dat", *folder / "data/Data1.dat");
        window = plat::CreateWindow("gl", 0, 0, 320, 180, plat::DefWindowProc);
        ASSERT_NE(window, nullptr);
        GetSystemContext().window = window;
        gpu::GetDriverTestConfig() = {};
        ASSERT_EQ(gm().CreateDevice(320, 180, 1), 1);
        LoadShaderEffects();
        StartCameras();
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
    const dx::Vec3 start = StartOf(member);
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
