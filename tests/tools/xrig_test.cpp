// xrig: the rigs of assets/models written as X files and read back through the loaders,
// the shapes of stages where rays find them, variants from a table, and refusals.
#include "../platform/xfile_test_fixtures.h"
#include "platform/d3dx/ray_mesh.h"
#include "platform/d3dx/xfile_loader.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

const std::string kXrig = std::string(VALNERIA_BUILD_DIR) + "/tools/xrig/xrig";

int RunXrig(const std::string& arguments)
{
    return testsupport::RunTool(kXrig, arguments).exitCode;
}

std::string ReadText(const std::filesystem::path& path)
{
    auto bytes = testsupport::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The X file xrig writes from a description.
std::string WriteModel(const testsupport::TempDir& dir, const std::string& rigPath)
{
    const auto out = dir / "out.x";
    // ASSERT needs a function that returns void, so a failure is only recorded here and the read
    // goes on; the callers check the text or the result of loading it themselves.
    EXPECT_EQ(RunXrig("--output " + testsupport::Quoted(out) + " " + testsupport::Quoted(rigPath)), 0)
        << rigPath;
    return ReadText(out);
}

std::string Asset(const std::string& name)
{
    return std::string(VALNERIA_SOURCE_DIR) + "/assets/models/" + name;
}

struct RigCase {
    // This is the file name without .rig and also the last part of the test's name, so it may hold
    // only letters, digits and underscores.
    const char* name;
    uint32_t motions;
    std::vector<const char*> joints;
};

// GoogleTest finds this overload through the argument's namespace and prints the rig's name;
// without it a failure would show the struct as raw bytes.
void PrintTo(const RigCase& c, std::ostream* os)
{
    *os << c.name;
}

class XrigRig : public ::testing::TestWithParam<RigCase> {
protected:
    testsupport::TempDir dir;
};

// The same text is loaded twice: as a hierarchy for its frames, motions and skin, and as a plain
// mesh, whose faces are then examined one by one.
TEST_P(XrigRig, LoadsWithItsMotionsAndJointsItsFacesTurnedOut)
{
    const RigCase& c = GetParam();
    const std::string text = WriteModel(dir, Asset(std::string(c.name) + ".rig"));
    ASSERT_FALSE(text.empty());

    xfixture::LoadedHierarchy h(text);
    ASSERT_EQ(h.result, gpu::kOk);
    // A rig without motions, such as wepon02, may come back without a controller, which counts as
    // 0 sets.
    EXPECT_EQ(h.controller ? h.controller->GetNumAnimationSets() : 0u, c.motions);
    for (const char* joint : c.joints)
        EXPECT_NE(dx::FrameFind(h.root, joint), nullptr) << joint;
    ASSERT_NE(h.root->meshContainer, nullptr);
    EXPECT_NE(h.root->meshContainer->skinInfo, nullptr);

    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    // Front faces turn clockwise as seen from where their normals point.
    for (uint32_t f = 0; f < mesh->GetNumFaces(); ++f) {
        const uint16_t* i = mesh->IndexData() + f * 3;
        dx::Vec3 a = mesh->Position(i[0]), b = mesh->Position(i[1]), c = mesh->Position(i[2]);
        dx::Vec3 n = mesh->Normal(i[0]) + mesh->Normal(i[1]) + mesh->Normal(i[2]);
        // The cross product of the edges has to point to the side of the vertex normals, whose sum
        // needs no normalizing since only the sign counts. Zero is not accepted, so a face without
        // area fails as well.
        ASSERT_GT(dx::Vec3Dot(dx::Vec3Cross(b - a, c - a), n), 0.0f) << "face " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, XrigRig,
    ::testing::Values(RigCase { "humanoid", 10, { "handend2_XM_Joint" } }, RigCase { "pumpkin", 7, {} },
        RigCase { "rabbit", 7, {} }, RigCase { "bat", 7, {} }, RigCase { "snake", 7, {} },
        RigCase { "eye", 7, {} }, RigCase { "wepon02", 0, { "topend_Joint", "top_Joint" } }),
    [](const ::testing::TestParamInfo<RigCase>& info) { return std::string(info.param.name); });

// Searches the frames from `frame` on for `target` and returns its matrix with all its parents'
// applied. Vectors are rows, so a local matrix stands left of its parent's. `found` must be false
// on entry and is the only sign of success, because a failed search returns `parent`. A null
// target matches no frame.
dx::Matrix Combined(const dx::Frame* frame, const dx::Frame* target, const dx::Matrix& parent, bool* found)
{
    for (; frame; frame = frame->sibling) {
        dx::Matrix m = frame->transformationMatrix * parent;
        if (frame == target) {
            *found = true;
            return m;
        }
        // Children are relative to this frame, siblings to the same parent, so m goes down the
        // tree but not on to the next turn of the loop.
        dx::Matrix inner = Combined(frame->firstChild, target, m, found);
        if (*found)
            return inner;
    }
    return parent;
}

TEST(Xrig, BonesInTheirBindPoseLeaveTheMeshInPlaceAndFitOnePalette)
{
    testsupport::TempDir dir;
    xfixture::LoadedHierarchy h(WriteModel(dir, Asset("humanoid.rig")));
    ASSERT_EQ(h.result, gpu::kOk);
    const dx::MeshContainer* body = h.root->meshContainer;
    ASSERT_TRUE(body && body->skinInfo);
    const dx::SkinInfo& skin = *body->skinInfo;
    dx::SkinInfo::BlendedMesh blended;
    // 26 is the most bones one palette may hold. A material that needs more would be split into
    // several combinations, and the counts compared below would differ.
    ASSERT_EQ(
        skin.ConvertToIndexedBlendedMesh(*body->meshData.mesh, dx::kMeshManaged, 26, &blended), gpu::kOk);
    EXPECT_EQ(blended.combinations.size(), body->materials.size()); // every material's bones fit one palette
    for (uint32_t b = 0; b < skin.GetNumBones(); ++b) {
        bool found = false;
        dx::Matrix bind
            = Combined(h.root, dx::FrameFind(h.root, skin.GetBoneName(b)), dx::Matrix::Identity(), &found);
        ASSERT_TRUE(found) << skin.GetBoneName(b);
        // The offset matrix takes a vertex from mesh space to the bone's space and the frame
        // matrices bring it back, so in the bind pose the two cancel out. The point has three
        // different coordinates, none of them 0, so that swapped axes, a wrong scale or a lost
        // translation move it.
        dx::Vec3 p = dx::Vec3TransformCoord({ 1, 2, 3 }, *skin.GetBoneOffsetMatrix(b) * bind);
        EXPECT_NEAR(p.x, 1, 1e-4f);
        EXPECT_NEAR(p.y, 2, 1e-4f);
        EXPECT_NEAR(p.z, 3, 1e-4f);
    }
}

TEST(Xrig, EveryMotionKeysEveryBoneAndTheMovesOfMovingBones)
{
    testsupport::TempDir dir;
    // Bone b sits 2 above a. Motion 0 keys only a; motion 1 keys only b, and the last three
    // numbers of its second key are a move of 1 upwards. The joint tip has no keys at all.
    dir.write("two.rig",
        std::string("material m 1 1 1 1\n"
                    "bone a - 0 0 0\nbone b a 0 2 0\njoint tip b 0 3 0\n"
                    "box a m 0 1 0 1 1 1\nbox b m 0 3 0 1 1 1\n"
                    "motion 0 still\nkey a 0 0 0 0\nkey a 1 0 0 0\n"
                    "motion 1 lift\nkey b 0 0 0 0 0 0 0\nkey b 0.5 30 0 0 0 1 0\n"));
    const std::string text = WriteModel(dir, (dir / "two.rig").string());
    xfixture::LoadedHierarchy h(text);
    ASSERT_EQ(h.result, gpu::kOk);
    ASSERT_EQ(h.controller->GetNumAnimationSets(), 2u);
    for (uint32_t s = 0; s < 2; ++s) {
        const dx::AnimationSet& set = *h.controller->GetAnimationSet(s);
        // Samples are kept by bone name, so the order of the animations in a set does not matter.
        // At 0.5 stands the last key of b in motion 1, so its full move is expected.
        std::map<std::string, dx::AnimationSet::Sample> at;
        for (uint32_t c = 0; c < set.GetNumAnimations(); ++c)
            at[set.GetAnimationName(c)] = set.GetSRT(0.5, c);
        // The three are a, b and tip: each motion has to animate them all, with or without keys of
        // their own.
        ASSERT_EQ(at.size(), 3u) << "motion " << s;
        for (auto& [name, sample] : at)
            EXPECT_TRUE(sample.hasRotation) << name;
        // Bone b moves in motion 1, so both motions key its translation: its place in motion 0,
        // place and move in motion 1; a never moves and keeps its place from the file.
        ASSERT_TRUE(at["b"].hasTranslation);
        // In motion 0 b stays at its place, 2; in motion 1 the move is added to it, 2 + 1 = 3.
        EXPECT_NEAR(at["b"].translation.y, s == 0 ? 2.0f : 3.0f, 1e-5f);
        EXPECT_FALSE(at["a"].hasTranslation);
        // A rotation with w = 1 is the identity quaternion: tip has no keys, so it must not turn.
        EXPECT_NEAR(at["tip"].rotation.w, 1.0f, 1e-6f);
    }
}

TEST(Xrig, RefusesBadDescriptionsAndWritesNothing)
{
    const char* bad[] = {
        "material m 1 1 1 1\nbone a - 0 0 0\npyramid a m 0 0 0 1\n", // unknown shape
        "material m 1 1 1 1\nbone a b 0 0 0\n", // unknown parent
        "material m 1 1 1 1\nbone a - 0 0 0\nbox b m 0 0 0 1 1 1\n", // unknown bone
        "material m 1 1 1 1\nbone a - 0 0 0\nbox a n 0 0 0 1 1 1\n", // unknown material
        "material m 1 1 1 1\nbone a - 0 0 0\nmotion 1 walk\n", // motions out of order
        "material m 1 1 1 1\nbone a - 0 0 0\nkey a 0 0 0 0\n", // a key before any motion
        "material m 1 1 1 1\nbone a - 0 0 0\nmotion 0 m\nkey a 0 0 0 0 1 2\n", // a move of two numbers
        "material m 1 1 1 1\nbone a - 0 0 zero\n", // a bad number
        "bone a - 0 0 0\n", // no material
        "stage\nmaterial m 1 1 1 1\nbone a - 0 0 0\n", // bones on a stage
        "material m 1 1 1 1\nbone a - 0 0 0\nroom m 0 0 0 1 1 1\n", // a stage shape on a figure
        "material m 1 1 1 1\nbone a - 0 0 0\nbox a m 0 0 0 1 1 1 sides 2\n", // too few sides
        "material m 1 1 1 1\nbone a - 0 0 0\nsphere a+a m 0 0 0 1 1 1\n", // a sphere between bones
        "stage\nmaterial m 1 1 1 1\nstairs m 0 0 0 1 1 1 2.5\n", // part of a step
        "stage\nmaterial m 1 1 1 1\nwalk 0 0 1 1 0 step 0\n", // a walk without steps
    };
    testsupport::TempDir dir;
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        dir.write("bad.rig", std::string(text));
        const auto out = dir / "bad.x";
        EXPECT_NE(
            RunXrig("--output " + testsupport::Quoted(out) + " " + testsupport::Quoted(dir / "bad.rig")), 0);
        // All cases share this path, so a file written by one would make the later ones fail too;
        // the first text reported is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A stage with one of each shape, and where a ray from above or from the side meets it.
TEST(Xrig, StageShapesStandWhereRaysFindThem)
{
    testsupport::TempDir dir;
    // Boxes and rooms are given by centre and size: the box at height 5, 10 high, reaches from 0
    // to 10. Ramps and stairs are given by two opposite corners.
    dir.write("stage.rig", std::string(R"(stage
material ground 1 1 1 1 texture g.png tile 10
floor ground -200 0 -200 200 0 200
room ground 0 30 0 400 60 400
box - ground 100 5 100 20 10 20
ramp ground -100 0 -150 -60 12 -90
stairs ground 100 0 -150 140 20 -110 4
cylinder ground -120 0 120 30 40 sides 12 inward
cylinder ground 0 0 120 10 30 sides 8
roof ground 0 50 -40 40 20 30
disc ground -120 2 120 20 sides 8
)"));
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    const std::string text = WriteModel(dir, (dir / "stage.rig").string());
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    // The normal comes from the winding of the corners, not from the normals stored in the
    // vertices, so a face wound the wrong way shows up as the opposite direction.
    auto normal = [&](uint32_t face) {
        const uint16_t* i = mesh->IndexData() + face * 3;
        const dx::Vec3 a = mesh->Position(i[0]), b = mesh->Position(i[1]), c = mesh->Position(i[2]);
        return dx::Vec3Normalize(dx::Vec3Cross(b - a, c - a));
    };
    struct Case {
        const char* label;
        dx::Vec3 origin, direction;
        float dist;
        dx::Vec3 facing; // the hit face's normal as the collision passes take it
    };
    // The ramp climbs 12 from z -150 to -90; at -120 it is 6 high, and 50 - 6 = 44. The four steps
    // are 10 deep and 5 high: z -135 lies on the second, whose top is at 10, and the third riser
    // stands at -130, 60 from -190. The round room has 12 flat sides, and the middle of a side is
    // 30 * cos 15° = 28.98 from the axis.
    const Case cases[] = {
        { "floor", { 0, 50, 0 }, { 0, -1, 0 }, 50, { 0, 1, 0 } },
        { "box top", { 100, 50, 100 }, { 0, -1, 0 }, 40, { 0, 1, 0 } },
        { "box side, from outside", { 50, 5, 100 }, { 1, 0, 0 }, 40, { -1, 0, 0 } },
        { "ramp half way", { -80, 50, -120 }, { 0, -1, 0 }, 44, { 0, 0.98f, -0.196f } },
        { "ramp side", { -150, 6, -95 }, { 1, 0, 0 }, 50, { -1, 0, 0 } },
        { "second step", { 120, 50, -135 }, { 0, -1, 0 }, 40, { 0, 1, 0 } },
        { "riser of the third step, from below", { 120, 12, -190 }, { 0, 0, 1 }, 60, { 0, 0, -1 } },
        { "north wall, from inside", { 50, 10, 0 }, { 0, 0, 1 }, 200, { 0, 0, -1 } },
        { "round room's wall, from inside", { -120, 10, 120 }, { 0.9659f, 0, 0.2588f }, 28.98f,
            { -0.9659f, 0, -0.2588f } },
        { "disc in the round room", { -120, 50, 120 }, { 0, -1, 0 }, 48, { 0, 1, 0 } },
        { "pillar, from outside", { 3, 10, 80 }, { 0, 0, 1 }, 31.24f, { 0.3827f, 0, -0.9239f } },
        { "roof slope", { -10, 80, -40 }, { 0, -1, 0 }, 20, { -0.707f, 0.707f, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dx::RayHit hit = dx::Intersect(*mesh, c.origin, c.direction);
        ASSERT_TRUE(hit.hit);
        // Expected distances are rounded, hence the tolerance. The pillar has radius 10 and 8
        // sides, so its sides lie 9.239 from the axis; at x 3 the side hit is at z 111.24, which
        // is 31.24 from the start at 80.
        EXPECT_NEAR(hit.nearest.dist, c.dist, 0.05f);
        const dx::Vec3 n = normal(hit.nearest.faceIndex);
        // Both vectors have about unit length, so the product is the cosine of the angle between
        // them. 0.99 allows about 8 degrees, while neighbouring sides of the round shapes are 30
        // or 45 degrees apart.
        EXPECT_GT(dx::Vec3Dot(n, c.facing), 0.99f) << n.x << " " << n.y << " " << n.z;
    }
}

// A table: a figure and a variant of it, a stage from a description and a generated one.
TEST(Xrig, TablesWriteVariantsStagesFloorSamplesAndTheirManifest)
{
    testsupport::TempDir dir;
    // The hat box belongs to the optional part hat: a plain model leaves it out, and "with hat" in
    // the table brings it in. The image line gives the picture behind the texture name skin.png.
    dir.write("figure.rig",
        std::string("image skin.png face.png\n"
                    "material skin 1 1 1 1 texture skin.png\nmaterial hat 0 0 1 1\n"
                    "bone a - 0 2 0\nbox a skin 0 1 0 2 2 2\nbox a hat 0 3 0 1 1 1 part hat\n"
                    "optional hat\nmotion 0 still\nkey a 0 0 0 0\n"));
    // The walk area runs from -40 to 40 in steps of 40, so the far corner (40, 40) is reached
    // exactly and must be among the samples checked below.
    dir.write("room.rig",
        std::string("stage\nmaterial floor 1 1 1 1 texture floor.png\n"
                    "floor floor -50 0 -50 50 0 50\nroom floor 0 20 0 100 40 100\n"
                    "walk -40 -40 40 40 0 step 40\nstart 0 0 -30\nspot 0 0 30\n"));
    // The indented lines change the model above them, so they apply to b.x only. The rows line
    // comes before the folder that uses its names: r1 and fild3_0 become m/dan/r1.x and
    // m/dan/fild3_0.x.
    dir.write("table.table",
        std::string("model m/a/a.x figure.rig\n"
                    "model m/b/b.x figure.rig\n  with hat\n  scale 2\n"
                    "  colour skin 1 0 0\n  image skin.png other.png\n"
                    "stage m/room.x room.rig rooms\n"
                    "rows r1 fild3_0\nfolder m/dan/ cave stone 4 caves\n"));
    const auto out = dir / "out";
    ASSERT_EQ(RunXrig("--table " + testsupport::Quoted(dir / "table.table") + " --out "
                  + testsupport::Quoted(out) + " --manifest " + testsupport::Quoted(dir / "m.manifest")),
        0);
    const std::string manifest = ReadText(dir / "m.manifest");
    // A line holds a member's name, two spaces and the file it comes from. Both models have a
    // skin.png beside them, but from different pictures, since the variant replaces its own.
    for (const char* line :
        { "m/a/a.x  m/a/a.x\n", "m/a/skin.png  modeltex/face.png\n", "m/b/skin.png  modeltex/other.png\n",
            "m/room.x  m/room.x\n", "m/floor.png  stagetex/rooms/floor.png\n",
            "m/floor_s1.png  stagetex/rooms/floor_s1.png\n", "m/dan/r1.x  m/dan/r1.x\n",
            "m/dan/fild3_0.x  m/dan/fild3_0.x\n", "m/dan/wall_s2.png  stagetex/caves/wall_s2.png\n" })
        EXPECT_NE(manifest.find(line), std::string::npos) << line;

    // The variant is twice the size, red, and has its hat.
    xfixture::LoadedHierarchy plain(ReadText(out / "m/a/a.x")), variant(ReadText(out / "m/b/b.x"));
    ASSERT_EQ(plain.result, gpu::kOk);
    ASSERT_EQ(variant.result, gpu::kOk);
    const dx::MeshContainer &p = *plain.root->meshContainer, &v = *variant.root->meshContainer;
    // The hat is one box, six sides of two triangles each, hence 12 more faces.
    EXPECT_EQ(p.meshData.mesh->GetNumFaces() + 12, v.meshData.mesh->GetNumFaces());
    // Bone a is 2 high in the description and the variant is scaled by 2. Row 3 of the matrix
    // holds the translation, and column 1 is its y.
    EXPECT_FLOAT_EQ(dx::FrameFind(variant.root, "a")->transformationMatrix.m[3][1], 4.0f);
    EXPECT_FLOAT_EQ(v.materials[0].material.diffuse.g, 0.0f);

    const std::string walk = ReadText(out / "walk/m/room.walk");
    EXPECT_NE(walk.find("start 0.00 0.00 -30.00\n"), std::string::npos);
    EXPECT_NE(walk.find("spot 0.00 0.00 30.00\n"), std::string::npos);
    EXPECT_NE(walk.find("sample 40.00 0.00 40.00\n"), std::string::npos);
    EXPECT_NE(ReadText(out / "walk/m/dan/fild3_0.walk").find("sample "), std::string::npos);

    // The same table makes the same bytes.
    const std::string first = ReadText(out / "m/dan/fild3_0.x");
    // The first output has to go: if the second run wrote nothing, the old file would still be
    // there and the comparison would pass.
    std::filesystem::remove_all(out);
    ASSERT_EQ(RunXrig("--table " + testsupport::Quoted(dir / "table.table") + " --out "
                  + testsupport::Quoted(out) + " --manifest " + testsupport::Quoted(dir / "m.manifest")),
        0);
    EXPECT_EQ(ReadText(out / "m/dan/fild3_0.x"), first);
}

TEST(Xrig, RefusesTablesThatNameWhatTheRigsLack)
{
    testsupport::TempDir dir;
    dir.write("figure.rig",
        std::string("image skin.png face.png\nmaterial skin 1 1 1 1 texture skin.png\n"
                    "material bare 1 1 1 1 texture bare.png\nbone a - 0 0 0\n"
                    "box a skin 0 1 0 1 1 1\n"));
    dir.write("nopicture.rig",
        std::string("material skin 1 1 1 1 texture skin.png\nbone a - 0 0 0\n"
                    "box a skin 0 1 0 1 1 1\n"));
    // Each entry is a whole table. The rigs named are on disk, except for missing.rig, so the
    // refusal has to come from the fault noted beside the entry.
    const char* bad[] = {
        "model m/a.x figure.rig\n  with wings\n", // no such part
        "model m/a.x figure.rig\n  colour fur 1 1 1\n", // no such material
        "model m/a.x figure.rig\n  grow tail 2\n", // no part or bone of that name
        "model m/a.x figure.rig\n  image fur.png x.png\n", // no picture of that file
        "model m/a.x figure.rig\n  scale 0\n", // no size
        "model m/a.x nopicture.rig\n", // a texture without a picture
        "scale 2\n", // a change outside a model
        "folder m/dan/ cave stone 1 caves\n", // a folder before its rows
        "rows r\nfolder m/dan cave stone 1 caves\n", // a folder without its "/"
        "rows r\nfolder m/dan/ maze stone 1 caves\n", // no such generator
        "rows r\nfolder m/dan/ cave marble 1 caves\n", // no such style
        "stage m/s.x figure.rig floors\n", // a figure as a stage
        "model m/a.x missing.rig\n", // no such rig
        "model m/a.x figure.rig\nmodel m/a.x figure.rig\n  colour skin 1 0 0\n", // one member from two
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        dir.write("bad.table", std::string(text));
        EXPECT_NE(RunXrig("--table " + testsupport::Quoted(dir / "bad.table") + " --out "
                      + testsupport::Quoted(dir / "out") + " --manifest "
                      + testsupport::Quoted(dir / "m.manifest")),
            0);
    }
}

} // namespace
