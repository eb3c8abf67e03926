// The demo models as the build writes them with xrig, read back through the loaders.
#include "platform/d3dx/ray_mesh.h"
#include "platform/d3dx/xfile_loader.h"
#include "support/temp_dir.h"
#include "xfile_test_fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Runs xrig on a description; the exit status.
int RunXrig(const std::string& rig, const std::string& out)
{
    const std::string tool = std::string(VALNERIA_BUILD_DIR) + "/tools/xrig/xrig";
    // Single quotes keep a path with spaces in one piece for the shell, so no path may hold a
    // single quote itself. What the tool prints on stderr is dropped.
    const std::string command = "'" + tool + "' --output '" + out + "' '" + rig + "' 2>/dev/null";
    // On POSIX this is an encoded wait status, not the bare exit code, so callers compare it with
    // zero and read nothing more into it.
    return std::system(command.c_str());
}

// Runs the tool on a rig from the source tree and gives back the bytes of the .x file it wrote. A
// fatal ASSERT needs a function returning void, so a failed run is only recorded here and the
// callers check the text or the load result.
std::string WriteDemoModel(const testsupport::TempDir& dir, const std::string& name)
{
    const std::string rig = std::string(VALNERIA_SOURCE_DIR) + "/assets/models/" + name + ".rig";
    const std::string out = (dir / (name + ".x")).string();
    EXPECT_EQ(RunXrig(rig, out), 0) << rig;
    auto bytes = testsupport::readFile(out);
    return std::string(bytes.begin(), bytes.end());
}

// What one model must load as. An empty period list means that the load must give no controller at
// all, not one without motions.
struct DemoModel {
    const char* name;
    // Whether the root's mesh must carry skin info. Motions are a separate matter: wepon02 is
    // skinned and has none.
    bool figure;
    std::vector<double> periods; // one per motion, in motion order
    std::vector<const char*> joints;
};

void PrintTo(const DemoModel& m, std::ostream* os)
{
    *os << m.name;
}

class XFileDemoModel : public ::testing::TestWithParam<DemoModel> {
protected:
    testsupport::TempDir dir;
};

TEST_P(XFileDemoModel, LoadsWithItsMotionsJointsAndOutwardFaces)
{
    const DemoModel& m = GetParam();
    const std::string text = WriteDemoModel(dir, m.name);
    ASSERT_FALSE(text.empty());

    xfixture::LoadedHierarchy h(text);
    ASSERT_EQ(h.result, gpu::kOk);
    EXPECT_EQ(h.controller != nullptr, !m.periods.empty());
    if (h.controller) {
        ASSERT_EQ(h.controller->GetNumAnimationSets(), m.periods.size());
        for (uint32_t i = 0; i < m.periods.size(); ++i)
            EXPECT_NEAR(h.controller->GetAnimationSet(i)->GetPeriod(), m.periods[i], 1e-3) << i;
    }
    for (const char* joint : m.joints)
        EXPECT_NE(dx::FrameFind(h.root, joint), nullptr) << joint;
    ASSERT_NE(h.root->meshContainer, nullptr);
    EXPECT_EQ(h.root->meshContainer->skinInfo != nullptr, m.figure);

    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    // 12 bytes of position, 12 of normal and 8 of texture coordinates.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    // Front faces turn clockwise as seen from where their normals point.
    for (uint32_t f = 0; f < mesh->GetNumFaces(); ++f) {
        const uint16_t* i = mesh->IndexData() + f * 3;
        dx::Vec3 a = mesh->Position(i[0]), b = mesh->Position(i[1]), c = mesh->Position(i[2]);
        // The sum needs no scaling, since only the sign of the dot product counts. For (0,0,0),
        // (0,1,0), (1,0,0) the cross product is (0,0,-1), so normals towards -z pass; a face with
        // no area gives 0 and fails.
        dx::Vec3 n = mesh->Normal(i[0]) + mesh->Normal(i[1]) + mesh->Normal(i[2]);
        ASSERT_GT(dx::Vec3Dot(dx::Vec3Cross(b - a, c - a), n), 0.0f) << "face " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, XFileDemoModel,
    ::testing::Values(
        DemoModel { "jus", true, { 1, 1, 0.5, 0.5, 1, 1, 0.5, 0.5, 0.5, 1 }, { "handend2_XM_Joint" } },
        DemoModel { "kabo", true, { 1, 1, 0.5, 0.5, 1, 1, 0.5 }, {} },
        DemoModel { "hime", true, { 1.5, 1 }, {} },
        DemoModel { "wepon02", true, {}, { "topend_Joint", "top_Joint" } },
        DemoModel { "town", false, {}, {} }),
    [](const ::testing::TestParamInfo<DemoModel>& info) { return std::string(info.param.name); });

TEST(XFileDemoModels, XrigRefusesBadDescriptionsAndWritesNothing)
{
    const char* bad[] = {
        "material m 1 1 1 1\nbone a - 0 0 0\nsphere a m 0 0 0 1\n", // unknown shape
        "material m 1 1 1 1\nbone a b 0 0 0\n", // unknown parent
        "material m 1 1 1 1\nbone a - 0 0 0\nbox b m 0 0 0 1 1 1\n", // unknown bone
        "material m 1 1 1 1\nbone a - 0 0 0\nbox a n 0 0 0 1 1 1\n", // unknown material
        "material m 1 1 1 1\nbone a - 0 0 0\nmotion 1 walk\n", // motions out of order
        "material m 1 1 1 1\nbone a - 0 0 0\nkey a 0 0 0 0\n", // a key before any motion
        "material m 1 1 1 1\nbone a - 0 0 zero\n", // a bad number
        "bone a - 0 0 0\n", // no material
        "stage\nmaterial m 1 1 1 1\nbone a - 0 0 0\n", // bones on a stage
        "material m 1 1 1 1\nbone a - 0 0 0\nroom m 0 0 0 1 1 1\n", // a stage shape on a figure
    };
    // One directory serves the whole list: each description overwrites the last, while bad.x must
    // stay absent throughout.
    testsupport::TempDir dir;
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        dir.write("bad.rig", std::string(text));
        const auto out = dir / "bad.x";
        EXPECT_NE(RunXrig((dir / "bad.rig").string(), out.string()), 0);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Searches depth first for the target and returns its matrix in the space that the first parent
// matrix leads to. The result counts only when *found is true. Nothing here sets it to false, so
// the caller must do that first. A null target matches no frame and leaves it false.
dx::Matrix Combined(const dx::Frame* frame, const dx::Frame* target, const dx::Matrix& parent, bool* found)
{
    for (; frame; frame = frame->sibling) {
        // Points are row vectors, so a frame's own matrix comes first and its parents' follow.
        dx::Matrix m = frame->transformationMatrix * parent;
        if (frame == target) {
            *found = true;
            return m;
        }
        dx::Matrix inner = Combined(frame->firstChild, target, m, found);
        // Without this check the walk would go on to the siblings and lose the matrix.
        if (*found)
            return inner;
    }
    return parent;
}

// A bone's offset matrix takes a mesh point into the bone's space and the bind pose takes it back,
// so their product must leave a point where it was.
TEST(XFileDemoModels, ThePlayersBonesInTheirBindPoseLeaveTheMeshInPlace)
{
    testsupport::TempDir dir;
    xfixture::LoadedHierarchy h(WriteDemoModel(dir, "jus"));
    ASSERT_EQ(h.result, gpu::kOk);
    const dx::MeshContainer* body = h.root->meshContainer;
    ASSERT_TRUE(body && body->skinInfo);
    const dx::SkinInfo& skin = *body->skinInfo;
    dx::SkinInfo::BlendedMesh blended;
    ASSERT_EQ(
        skin.ConvertToIndexedBlendedMesh(*body->meshData.mesh, dx::kMeshManaged, 26, &blended), gpu::kOk);
    EXPECT_EQ(blended.combinations.size(), body->materials.size()); // every material's bones fit one palette
    EXPECT_EQ(blended.maxVertexInfluences, 2u);
    for (uint32_t b = 0; b < skin.GetNumBones(); ++b) {
        bool found = false;
        dx::Matrix bind
            = Combined(h.root, dx::FrameFind(h.root, skin.GetBoneName(b)), dx::Matrix::Identity(), &found);
        ASSERT_TRUE(found) << skin.GetBoneName(b);
        // Three different coordinates, so that swapped axes show.
        dx::Vec3 p = dx::Vec3TransformCoord({ 1, 2, 3 }, *skin.GetBoneOffsetMatrix(b) * bind);
        EXPECT_NEAR(p.x, 1, 1e-4f);
        EXPECT_NEAR(p.y, 2, 1e-4f);
        EXPECT_NEAR(p.z, 3, 1e-4f);
    }
}

TEST(XFileDemoModels, RaysFindTheStagesFloorStepAndWalls)
{
    testsupport::TempDir dir;
    const std::string text = WriteDemoModel(dir, "town");
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    struct Case {
        const char* label;
        dx::Vec3 origin;
        dx::Vec3 direction;
        // In multiples of the direction vector, not in units of length.
        float dist;
    };
    // The step ray travels 23 times a vector of length 2, so 46 units down from y = 50 to a top at
    // y = 4. The east ray takes 50 times 4, which puts that wall at x = 200.
    const Case cases[] = {
        { "floor", { 0, 50, 0 }, { 0, -1, 0 }, 50 },
        { "step", { 60, 50, -40 }, { 0, -2, 0 }, 23 },
        { "ramp half way", { -60, 50, 50 }, { 0, -1, 0 }, 44 },
        { "north wall", { 0, 10, 0 }, { 0, 0, -1 }, 200 },
        { "east wall, long direction", { 0, 10, 0 }, { 4, 0, 0 }, 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dx::RayHit hit = dx::Intersect(*mesh, c.origin, c.direction);
        ASSERT_TRUE(hit.hit);
        EXPECT_NEAR(hit.nearest.dist, c.dist, 1e-3f);
    }
}

} // namespace
