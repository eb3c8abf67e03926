/*
 * Checks what a model object sends to the device when it is drawn, by reading the recorded draws:
 * bone matrices, material, textures, tint and world matrix. The fixture loads three models, and
 * the tests attach objects to them by number: 0 is skinned with three bones, 1 is the same file as
 * a static model and 2 is skinned with thirty. Within a skinned model, skinned meshes go through
 * an effect and rigid ones through the fixed-function path. Expected matrices are built from
 * camera 1, which the fixture places.
 */
#include "graphics/camera.h"
#include "graphics/model_data.h"
#include "graphics/model_tint.h"
#include "graphics/texture_manager.h"
#include "graphics/xmodel.h"
#include "graphics_fixture.h"
#include "model_fixture.h"
#include "model_objects.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace graphicstest;

// TestTint returns a copy of this whenever it is called, so a test sets the tint of the next draw
// by writing here.
ModelTint g_tint;
ModelTint TestTint()
{
    return g_tint;
}

// The strip with an emissive material, and a rigid textured triangle in a frame of its own.
std::string StripWithRigidMesh(int bones)
{
    std::string x = modelfixture::SkinnedStrip(bones);
    // The 19 characters are the length of the text searched for. It holds the power, the specular
    // and the emissive colour, and just the last of these changes.
    x.replace(x.find("10; 0;0;0;; 0;0;0;;"), 19, "10; 0;0;0;; 0.2;0.3;0.4;;");
    // The frame is moved by 3 along x, which makes the triangle's world matrix easy to recognise
    // in a draw.
    return x + R"(Frame Rigid {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 3,0,0,1;; }
  Mesh Tri { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;
    MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; }
    MeshMaterialList { 1; 1; 0;; Material R { 1;0;0;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "red.png"; } } } }
}
)";
}

class ModelDraw : public GraphicsFixture, protected ModelObjects {
protected:
    void SetUp() override
    {
        Start({ { "effect/skinnedmesh.fx", EffectFile("skinnedmesh.fx") },
            { "m/strip.x", Bytes(StripWithRigidMesh(3)) }, { "m/long.x", Bytes(StripWithRigidMesh(30)) },
            { "m/red.png", SolidPng(2, 2, 0xFFFF0000) } });
        // The order of these calls fixes the numbers that Attach and models.at use in the tests.
        ASSERT_EQ(models.AddModel(gm().device, "m/strip.x", 1), gpu::kOk);
        ASSERT_EQ(models.AddModel(gm().device, "m/strip.x", 0), gpu::kOk);
        ASSERT_EQ(models.AddModel(gm().device, "m/long.x", 1), gpu::kOk);
        skinned = GetShaderEffects().Get("effect/skinnedmesh.fx");
        ASSERT_NE(skinned->effect, nullptr);
        g_tint = {};
        SetModelTintReader(TestTint);
        Camera& c = GetCameras()[1];
        // Looks along +z from eight units away, so a matrix uploaded without the view would differ
        // from the expected one.
        c.view = dx::MatrixLookAtLH({ 0, 1, -8 }, { 0, 1, 0 }, { 0, 1, 0 });
    }
    void TearDown() override
    {
        // The reader is shared by the whole program and would otherwise stay installed for later
        // tests. The models then go before the device does.
        SetModelTintReader(nullptr);
        ReleaseModels();
        Stop();
    }
    // The draws of one object's Draw.
    std::vector<gpu::RecordingBackend::DrawRecord> DrawsOf(cXmodel& x)
    {
        log().ClearLogs();
        x.Draw();
        return log().draws;
    }
    // Searches the root frame and its siblings, not their children, and looks at the first
    // container of each. That is enough for the strip, whose mesh is in a frame at that level.
    // Gives null when nothing there is skinned.
    static ModelMeshContainer* SkinnedContainer(cModelData& m)
    {
        for (dx::Frame* f = m.frameRoot; f; f = f->sibling)
            if (f->meshContainer && f->meshContainer->skinInfo)
                return static_cast<ModelMeshContainer*>(f->meshContainer);
        return nullptr;
    }
};

// Compares 16 floats in memory order. The tolerance allows for rounding in the matrix products,
// which the test and the model compute separately.
void ExpectMatrixNear(const float* got, const dx::Matrix& want, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want.data()[i], 1e-4f) << what << " element " << i;
}

TEST_F(ModelDraw, SkinnedGroupsUploadViewSpaceBonesAndTheMaterial)
{
    cXmodel& x = Attach(0);
    x.SetMotion(1, 1.0f);
    // The updates move the motion on and refill the palette, so the matrices are compared in a
    // pose and not just as loaded.
    for (int u = 0; u < 12; ++u)
        x.Update(gm().device);
    auto draws = DrawsOf(x);
    // The skinned group through the effect, then the rigid triangle by the fixed-function path.
    ASSERT_EQ(draws.size(), 2u);
    const auto& d = draws[0];
    ASSERT_EQ(d.program != nullptr, true);
    ModelMeshContainer& c = *SkinnedContainer(*models.at(0).model);
    const Camera& cam = GetCameras()[1];
    const float* bones = d.FindUniform("mWorldMatrixArray");
    ASSERT_NE(bones, nullptr);
    const dx::BoneCombination& g = c.boneCombinations[0];
    for (uint32_t i = 0; i < c.paletteSize; ++i) {
        // Entry i of the uploaded array belongs to the bone the group names at i, not to bone i.
        // Entries a group doesn't need are marked unused and have no matrix to compare.
        uint32_t b = g.boneIds[i];
        if (b == dx::kUnusedBone)
            continue;
        // From the mesh to the bone's own space, on to the frame's current place, then into view
        // space.
        dx::Matrix want = c.boneOffsets[b] * x.instance->palette[c.boneFrameIds[b]] * cam.view;
        ExpectMatrixNear(bones + 16 * i, want, "bone");
    }
    // The bone matrices already contain the view, so the projection alone is left for this
    // uniform. Adding the view here would apply it twice.
    ExpectMatrixNear(d.FindUniform("mViewProj"), cam.projection, "mViewProj");
    EXPECT_EQ(d.FindUniform("CurNumBones")[0], 1.0f);
    const float* ambient = d.FindUniform("MaterialAmbient");
    // The emissive colour written by StripWithRigidMesh arrives as the material's ambient value.
    EXPECT_FLOAT_EQ(ambient[0], 0.2f);
    EXPECT_FLOAT_EQ(ambient[1], 0.3f);
    EXPECT_FLOAT_EQ(ambient[2], 0.4f);
    const float* light = d.FindUniform("lhtDir");
    EXPECT_NEAR(light[1], 0.70710678f, 1e-6f);
    EXPECT_NEAR(light[2], -0.70710678f, 1e-6f);
    EXPECT_TRUE(d.lightEnabled);
    // The untextured material samples white.
    ASSERT_NE(d.texture0, nullptr);
    EXPECT_EQ(d.texture0->pixels()[0], 0xFFFFFFFFu);
    // The program must not stay bound, since fixed-function meshes may be drawn next.
    EXPECT_EQ(gm().device->GetProgram(), nullptr);
}

TEST_F(ModelDraw, MoreBonesThanAPaletteDrawInSeveralGroups)
{
    cXmodel& x = Attach(2);
    x.SetMotion(1, 1.0f);
    for (int u = 0; u < 12; ++u)
        x.Update(gm().device);
    ModelMeshContainer& c = *SkinnedContainer(*models.at(2).model);
    ASSERT_GE(c.attributeGroupCount, 2u);
    auto draws = DrawsOf(x);
    // One draw for each bone group and one for the rigid triangle, which comes last.
    ASSERT_EQ(draws.size(), c.attributeGroupCount + 1);
    const dx::Matrix& view = GetCameras()[1].view;
    for (uint32_t g = 0; g < c.attributeGroupCount; ++g) {
        const dx::BoneCombination& combination = c.boneCombinations[g];
        EXPECT_EQ(draws[g].primitiveCount, combination.faceCount) << g;
        const float* bones = draws[g].FindUniform("mWorldMatrixArray");
        // Each group brings its own bone table, so the array is checked again for every draw: the
        // same entry can mean another bone in the next group.
        for (uint32_t i = 0; i < c.paletteSize; ++i) {
            uint32_t b = combination.boneIds[i];
            if (b != dx::kUnusedBone)
                ExpectMatrixNear(bones + 16 * i,
                    c.boneOffsets[b] * x.instance->palette[c.boneFrameIds[b]] * view, "group bone");
        }
    }
}

TEST_F(ModelDraw, WithoutTheSkinnedEffectOnlyRigidMeshesDraw)
{
    cXmodel& x = Attach(0);
    // Skinned meshes are then left out instead of being drawn without their bones.
    x.skinnedEffect = nullptr;
    auto draws = DrawsOf(x);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].program, nullptr);
    // The translation of frame Rigid, which shows that the remaining draw is the triangle.
    EXPECT_FLOAT_EQ(draws[0].transforms[int(gpu::TransformType::World)].m[3][0], 3.0f);
}

TEST_F(ModelDraw, RigidMeshesReadTheirTextureAfterAReset)
{
    cXmodel& x = Attach(0);
    TextureHandle* red = GetTextureManager().Find("m/red.png");
    ASSERT_NE(red, nullptr);
    gpu::Texture* before = GetHandleTexture(red);
    ASSERT_EQ(DrawsOf(x).back().texture0, before);
    ASSERT_EQ(gm().ChangeResolution(640, 360, 1), 1);
    // The handle outlives the reset but the texture behind it may not, so the draw has to ask the
    // handle again and not keep the old pointer.
    gpu::Texture* after = GetHandleTexture(red);
    ASSERT_NE(after, nullptr);
    auto draws = DrawsOf(x);
    EXPECT_EQ(draws.back().texture0, after);
    EXPECT_EQ(draws.back().texture0->pixels()[0], 0xFFFF0000u);
}

TEST_F(ModelDraw, TheTintColoursWhiteSkinnedModelsAndEveryStaticModel)
{
    // The skinned model takes the tint's red, green and blue when either switch is on, but only if
    // its own colour is white: a red of 0.9 keeps it as it is. Its alpha of 0.5 stays. The static
    // model follows the first switch alone, takes the tint's alpha too, and without a tint is
    // drawn in plain white, whatever its own colour.
    struct Case {
        bool tintSwitch, secondFlag;
        float red; // the model's colour red (green and blue 1)
        dx::Vec4 skinned;
        dx::Vec4 statics;
    } cases[] = {
        { false, false, 1.0f, { 1, 1, 1, 0.5f }, { 1, 1, 1, 1 } },
        { true, false, 1.0f, { 0.2f, 0.4f, 0.6f, 0.5f }, { 0.2f, 0.4f, 0.6f, 0.8f } },
        { false, true, 1.0f, { 0.2f, 0.4f, 0.6f, 0.5f }, { 1, 1, 1, 1 } },
        { true, false, 0.9f, { 0.9f, 1, 1, 0.5f }, { 0.2f, 0.4f, 0.6f, 0.8f } },
    };
    cXmodel& figure = Attach(0);
    cXmodel& map = Attach(1);
    for (const Case& c : cases) {
        // Bytes become fractions of 255: 51, 102, 153 and 204 give 0.2, 0.4, 0.6 and 0.8.
        g_tint = { { 51, 102, 153, 204 }, c.tintSwitch, c.secondFlag };
        figure.instance->colour = { c.red, 1, 1, 0.5f };
        map.instance->colour = { c.red, 1, 1, 0.5f };
        auto figureDraws = DrawsOf(figure);
        auto mapDraws = DrawsOf(map);
        const float* s = figureDraws[0].FindUniform("g_color");
        const float* m = mapDraws[0].FindUniform("g_color");
        // The four members are read through a pointer to the first, which relies on Vec4 being
        // four floats in a row.
        const float* want[2] = { &c.skinned.x, &c.statics.x };
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(s[i], want[0][i], 1e-6f) << c.tintSwitch << c.secondFlag << c.red << " skinned " << i;
            EXPECT_NEAR(m[i], want[1][i], 1e-6f) << c.tintSwitch << c.secondFlag << c.red << " static " << i;
        }
    }
}

TEST_F(ModelDraw, StaticModelsDrawEachSubsetAndLeaveTheWorldIdentity)
{
    cXmodel& map = Attach(1);
    map.position = { 4, 0, 0, 1 };
    // The world matrix follows the position only in Update, so this call has to come between the
    // move and the draw.
    map.Update(gm().device);
    auto draws = DrawsOf(map);
    // One subset per material of the whole-file mesh: the strip's and the triangle's.
    ASSERT_EQ(draws.size(), 2u);
    const Camera& cam = GetCameras()[1];
    ExpectMatrixNear(draws[0].FindUniform("g_wvp"), map.world * (cam.view * cam.projection), "g_wvp");
    // Through the effect's sampler: the stand-in white texel, then the triangle's texture.
    EXPECT_EQ(draws[0].texture0->pixels()[0], 0xFFFFFFFFu);
    EXPECT_EQ(draws[1].texture0, GetHandleTexture(GetTextureManager().Find("m/red.png")));
    dx::Matrix world;
    gm().device->GetTransform(gpu::TransformType::World, &world);
    // The model's move by 4 must not stay in the device, where later fixed-function draws would
    // pick it up.
    ExpectMatrixNear(world.data(), dx::Matrix::Identity(), "world");

    map.flags &= ~kDrawnFlag;
    EXPECT_TRUE(DrawsOf(map).empty());
}

} // namespace
