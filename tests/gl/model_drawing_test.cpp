/*
 * Renders skinned models and fading trails through GL and checks the pixels read back. GlModel
 * loads the strips and aims camera 1, Frame renders one picture with at most one attached model
 * showing, and Mask and Compare reduce two pictures to counts of covered and differing pixels.
 * CpuSkinned is the reference for the skinning test: it registers in the ordering table and is
 * drawn by the same Render. Silhouettes are held to small limits rather than to equality, so a few
 * outline pixels may differ.
 */
#include "../graphics/model_fixture.h"
#include "../graphics/model_objects.h"
#include "gl_scene_fixture.h"
#include "graphics/camera.h"
#include "graphics/graphics_manager.h"
#include "graphics/locus.h"
#include "graphics/model_data.h"
#include "graphics/ordering_table.h"
#include "graphics/shader_effect.h"
#include "graphics/sprite_slot.h"
#include "graphics/xmodel.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace graphicstest;

// The triangles of a skinned container posed on the CPU from an instance's palette, drawn
// unlit in white: what the GPU skinning must reproduce.
class CpuSkinned : public cOt, public cBase {
public:
    CpuSkinned(const ModelMeshContainer& c, const cModelInstance& instance)
    {
        const dx::Mesh& source = *c.sourceMesh;
        auto influences = c.skinInfo->VertexInfluences();
        std::vector<dx::Vec3> posed(source.GetNumVertices());
        for (uint32_t v = 0; v < source.GetNumVertices(); ++v)
            for (const dx::SkinInfo::Influence& in : influences[v]) {
                // The offsets are indexed by bone but the palette by frame, so boneFrameIds has to
                // translate between them. With row vectors the left matrix applies first: the
                // offset, then the palette entry.
                dx::Matrix m = c.boneOffsets[in.bone] * instance.palette[c.boneFrameIds[in.bone]];
                // Each bone's result is gathered by weight from a zero start, so weights that fall
                // short of one would pull the vertex towards the origin.
                posed[v] = posed[v] + dx::Vec3TransformCoord(source.Position(v), m) * in.weight;
            }
        for (uint32_t i = 0; i < source.GetNumFaces() * 3; ++i) {
            const dx::Vec3& p = posed[source.IndexData()[i]];
            vertices.push_back({ p.x, p.y, p.z, 0xFFFFFFFFu });
        }
        GetOrderingTable().Register(this, registration, flags);
    }
    // The table was handed a bare pointer to this object, so the entry goes before the vertices
    // do.
    ~CpuSkinned() override { GetOrderingTable().Remove(this); }
    void Draw() override
    {
        gpu::Device* d = g_graphicsManager.device;
        d->SetRenderState(gpu::RenderState::Lighting, 0);
        d->SetRenderState(gpu::RenderState::CullMode, gpu::kCullNone);
        d->SetTexture(0, nullptr);
        d->SetTransform(gpu::TransformType::World, &world);
        d->SetFVF(gpu::kFvfXyz | gpu::kFvfDiffuse);
        d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, static_cast<uint32_t>(vertices.size() / 3),
            vertices.data(), sizeof(Vertex));
    }

private:
    struct Vertex {
        float x, y, z;
        uint32_t c;
    };
    std::vector<Vertex> vertices;
    cOt* registration = nullptr;
};

// The graphics manager on GL with a 320 x 180 back buffer, the effects, the trail texture, a
// 3-bone strip and a 30-bone strip that curls every bone, each loaded skinned and static.
class GlModel : public gltest::GlScene, protected ModelObjects {
protected:
    void SetUp() override
    {
        OpenDevice({ { "effect/skinnedmesh.fx", EffectFile("skinnedmesh.fx") },
                       { "sys/sword.png", SolidPng(8, 8, 0xFFFFFFFF) },
                       { "m/short.x", Bytes(modelfixture::SkinnedStrip(3)) },
                       { "m/long.x", Bytes(modelfixture::SkinnedStrip(30, 12.0, "", 29)) } },
            320, 180);
        // An ASSERT inside OpenDevice returns from that function alone, so SetUp has to stop here
        // itself.
        if (HasFatalFailure())
            return;
        skinned = GetShaderEffects().Get("effect/skinnedmesh.fx");
        ASSERT_NE(skinned->effect, nullptr);
        // The tests address models by load order: 0 and 1 are the short strip skinned and static,
        // 2 and 3 the long one.
        for (const char* name : { "m/short.x", "m/long.x" }) {
            ASSERT_EQ(models.AddModel(gm().device, name, 1), gpu::kOk);
            ASSERT_EQ(models.AddModel(gm().device, name, 0), gpu::kOk);
        }
    }
    void TearDown() override
    {
        ReleaseModels();
        GlScene::TearDown();
    }

    void LookAt(dx::Vec3 eye, dx::Vec3 at)
    {
        Camera& c = GetCameras()[1];
        c.eye = eye;
        c.lookAt = at;
        c.up = { 0, 1, 0 };
        c.view = dx::MatrixLookAtLH(eye, at, c.up);
    }
    // One frame with only `shown` drawn; the back buffer, rows top first.
    std::vector<uint32_t> Frame(const cOt* shown)
    {
        // Only the fixture's own objects are switched. A CpuSkinned or cLocus keeps its flags, so
        // Frame(nullptr) still draws it while hiding the models.
        for (auto& o : objects)
            o->flags = o.get() == shown ? (o->flags | kDrawnFlag) : (o->flags & ~kDrawnFlag);
        Render();
        return BackBuffer();
    }
    static ModelMeshContainer& Skinned(cModelData& m)
    {
        return *static_cast<ModelMeshContainer*>(m.frameRoot->meshContainer);
    }
};

// Pixels covered (not black).
std::vector<bool> Mask(const std::vector<uint32_t>& px)
{
    std::vector<bool> m(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        m[i] = (px[i] & 0x00FFFFFFu) != 0;
    return m;
}

// differing counts pixels set in exactly one mask, covered those set in the first, so the order of
// Compare's arguments decides the base of a percentage.
struct Difference {
    int differing = 0;
    int covered = 0;
};

Difference Compare(const std::vector<bool>& a, const std::vector<bool>& b)
{
    Difference d;
    for (size_t i = 0; i < a.size(); ++i) {
        d.differing += a[i] != b[i];
        d.covered += a[i];
    }
    return d;
}

TEST_F(GlModel, TheBindPoseCoversWhatTheStaticModelCovers)
{
    LookAt({ 0, 1.5f, -6 }, { 0, 1.5f, 0 });
    cXmodel& figure = Attach(0);
    cXmodel& statue = Attach(1);
    auto skinnedPx = Frame(&figure);
    Difference d = Compare(Mask(skinnedPx), Mask(Frame(&statue)));
    // Two blank pictures would agree perfectly, so a minimum cover is required too. The limit
    // below is one percent in whole pixels: 2500 covered allow 25.
    EXPECT_GT(d.covered, 2000);
    EXPECT_LE(d.differing, d.covered / 100) << "skinned and static silhouettes differ";
    // Lit from the front and above: the diffuse colour times cos 45 degrees.
    uint32_t centre = skinnedPx[90 * 320 + 160];
    for (int shift : { 0, 8, 16 })
        EXPECT_NEAR(int((centre >> shift) & 0xFF), 180, 3) << std::hex << centre;
}

TEST_F(GlModel, AWalkMovesTheFigureFrameByFrame)
{
    LookAt({ 0, 1.5f, -6 }, { 0, 1.5f, 0 });
    cXmodel& figure = Attach(0);
    figure.SetMotionBlendTime(1, 0.0f);
    figure.SetMotion(1, 1.0f);
    // One update before the first picture, so that two moments of the motion are compared and not
    // the bind pose with the motion.
    figure.Update(gm().device);
    auto first = Mask(Frame(&figure));
    figure.Update(gm().device);
    auto second = Mask(Frame(&figure));
    EXPECT_GT(Compare(first, second).differing, 50);
}

TEST_F(GlModel, GpuSkinningMatchesTheCpuOverSeveralPalettes)
{
    LookAt({ 0, 12, -45 }, { 0, 12, 0 });
    cXmodel& figure = Attach(2);
    ASSERT_GE(Skinned(*models.at(2).model).attributeGroupCount, 2u);
    auto bind = Mask(Frame(&figure));
    figure.SetMotion(1, 1.0f);
    for (int u = 0; u < 25; ++u)
        figure.Update(gm().device);
    auto gpuPosed = Mask(Frame(&figure));
    // Built only after the updates, because the constructor poses the vertices once from the
    // palette as it stands.
    CpuSkinned cpu(Skinned(*models.at(2).model), *figure.instance);
    figure.flags &= ~kDrawnFlag;
    auto cpuPosed = Mask(Frame(nullptr));
    Difference d = Compare(gpuPosed, cpuPosed);
    EXPECT_GT(d.covered, 1000);
    EXPECT_LE(d.differing, d.covered / 200) << "GPU and CPU skinning differ";
    // GPU and CPU would also agree if neither had left the bind pose, so the shape must have
    // changed by a quarter of its area.
    EXPECT_GT(Compare(bind, gpuPosed).differing, d.covered / 4) << "the pose did not change the shape";
}

TEST_F(GlModel, TrailsAddTheirColourAndFadeFrameByFrame)
{
    LookAt({ 0, 1, -6 }, { 0, 1, 0 });
    // A grey background under the 3D pass.
    const uint32_t grey = 0xFF404040u;
    ASSERT_NO_FATAL_FAILURE(Background(grey));
    cLocus trail;
    ASSERT_EQ(trail.Init(gm().device), gpu::kOk);
    for (int n = 0; n < 3; ++n)
        trail.Update({ n - 1.0f, 0, 0, 1 }, { n - 1.0f, 2, 0, 1 });
    // A quad at alpha a adds the colour (1F, 96, FF) times a to the grey.
    uint32_t previousGreen = 0x100;
    // Nothing calls Update in this loop, so the fade comes from rendering alone, and alpha is read
    // after the frame it is checked against. At alpha 0.5 green is 64 + 75 = 139 and red 64 + 16 =
    // 80.
    for (int frame = 0; frame < 17; ++frame) {
        uint32_t centre = Frame(nullptr)[90 * 320 + 160];
        uint32_t green = (centre >> 8) & 0xFF;
        float alpha = trail.quads[0].alpha;
        EXPECT_NEAR(int(green), 0x40 + int(0x96 * alpha + 0.5f), 2) << frame;
        EXPECT_NEAR(int((centre >> 16) & 0xFF), 0x40 + int(0x1F * alpha + 0.5f), 2) << frame;
        EXPECT_LE(green, previousGreen) << frame;
        previousGreen = green;
    }
    EXPECT_EQ(trail.quads[0].alpha, 0.0f);
    EXPECT_EQ(Frame(nullptr)[90 * 320 + 160] & 0x00FFFFFFu, grey & 0x00FFFFFFu);
}

} // namespace
