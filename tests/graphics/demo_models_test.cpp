// The demo models and stages as the build packs them into Data1.dat: every row of the three
// model tables is in the archive at the path its table names (stage rows in "map/fild/" in
// each of the nine map folders) and loads with what its users need: the player ten motions
// and the sword hand, the sword its trail's two joints, every other character seven motions,
// each motion posing every bone, each material its texture from the model's folder; every
// stage a textured static mesh whose floors hold up a walker at every sampled point of its
// walkable area and whose walls face that area.
#include "content/model_tables.h"
#include "demo_data_fixture.h"
#include "platform/d3dx/ray_mesh.h"

#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace graphicstest;

std::string TestName(const std::string& path)
{
    std::string name;
    for (char c : path)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// ---- Characters and the weapon -----------------------------------------------------------

class DemoCharacter : public DemoDataFixture, public ::testing::WithParamInterface<int> { };

TEST_P(DemoCharacter, LoadsWithItsMotionsPosingEveryBoneAndItsTexture)
{
    const int row = GetParam();
    const bool player = row <= 1;
    cModelData* m = Load(kCharaModelTable[row].file, 1);
    ASSERT_TRUE(m) << kCharaModelTable[row].file;
    EXPECT_EQ(CharacterModelProblem(*m, player ? 10u : 7u, player), "");
    const auto* body = static_cast<const ModelMeshContainer*>(m->frameRoot->meshContainer);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->bonesLinked);
    for (size_t t = 0; t < body->textureHandles.size(); ++t)
        EXPECT_NE(body->textureHandles[t], nullptr)
            << "material " << t << " has no texture in " << m->Folder();
    EXPECT_GT(m->bindRadius, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Rows, DemoCharacter, ::testing::Range(0, kCharaModelCount),
    [](const ::testing::TestParamInfo<int>& info) { return TestName(kCharaModelTable[info.param].file); });

using DemoWeapon = DemoDataFixture;

TEST_F(DemoWeapon, TheSwordHasTheTwoEndsOfItsTrail)
{
    cModelData* m = Load(kWeaponModelTable[0].file, 1);
    ASSERT_TRUE(m && m->frameRoot);
    EXPECT_EQ(SwordProblem(*m), "");
    const auto* body = static_cast<const ModelMeshContainer*>(m->frameRoot->meshContainer);
    ASSERT_NE(body, nullptr);
    for (TextureHandle* t : body->textureHandles)
        EXPECT_NE(t, nullptr);
}

// ---- Stages ------------------------------------------------------------------------------

// Static meshes are drawn on a software rasteriser: a stage keeps to a few thousand triangles.
constexpr uint32_t kStageTriangleBudget = 7000;
// The walker's centre above its feet when the wall rays are cast, and their reach.
constexpr float kWalkerCentre = 8.0f, kWallReach = 60.0f;

class DemoStage : public DemoDataFixture, public ::testing::WithParamInterface<std::string> { };

TEST_P(DemoStage, IsATexturedMeshWhoseFloorsHoldAndWhoseWallsFaceTheWalker)
{
    const std::string& member = GetParam();
    cModelData* m = Load(member.c_str(), 0);
    ASSERT_TRUE(m && m->wholeMesh) << member;
    const dx::Mesh& mesh = *m->wholeMesh;
    EXPECT_EQ(mesh.GetNumBytesPerVertex(), 32u); // what the ray test reads its normals from
    ASSERT_GT(mesh.GetNumFaces(), 0u);
    EXPECT_LE(mesh.GetNumFaces(), kStageTriangleBudget);
    ASSERT_GT(m->materialCount, 0u);
    for (uint32_t t = 0; t < m->materialCount; ++t)
        EXPECT_NE(m->textureHandles[t], nullptr) << "material " << t << " has no texture in " << m->Folder();

    const DemoWalk walk = ReadDemoWalk(member);
    ASSERT_GE(walk.points.size(), 20u) << "no floor samples";
    int floorFaults = 0, wallFaults = 0;
    for (size_t s = 0; s < walk.points.size(); ++s) {
        const dx::Vec3& p = walk.points[s];
        ASSERT_LT(std::fabs(p.y), 90.0f) << "characters die beyond 100 units from y 0";
        const std::optional<float> feet = FloorUnder(mesh, p);
        if (!feet) {
            ADD_FAILURE() << "no floor under (" << p.x << ", " << p.y << ", " << p.z << ")";
            if (++floorFaults > 5)
                return;
            continue;
        }
        if (s % 4 != 0)
            continue;
        // Walls that a walker standing here runs into face it.
        const dx::Vec3 centre { p.x, *feet + kWalkerCentre, p.z };
        // Off the axes, so that no ray runs exactly through the corner where two walls meet.
        for (const dx::Vec3 dir : { dx::Vec3 { 0.995f, 0, 0.0998f }, dx::Vec3 { -0.9916f, 0, -0.129f },
                 dx::Vec3 { 0.1191f, 0, 0.9929f }, dx::Vec3 { 0.6f, 0, -0.8f } }) {
            const dx::RayHit wall = dx::Intersect(mesh, centre, dir);
            if (wall.hit && wall.nearest.dist < kWallReach
                && dx::Vec3Dot(FaceNormal(mesh, wall.nearest.faceIndex), dir) >= 0) {
                ADD_FAILURE() << "a wall " << wall.nearest.dist << " from (" << centre.x << ", " << centre.y
                              << ", " << centre.z << ") turns its back along (" << dir.x << ", " << dir.z
                              << ")";
                if (++wallFaults > 5)
                    return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DemoStage, ::testing::ValuesIn(StagePaths()),
    [](const ::testing::TestParamInfo<std::string>& info) { return TestName(info.param); });

} // namespace
