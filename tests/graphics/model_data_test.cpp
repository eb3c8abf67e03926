/*
 * Checks how model files are loaded into a ModelList and what the result holds for drawing:
 * numbered frames, linked bones, converted meshes and counted textures. The last argument of
 * AddModel chooses between a frame hierarchy with its mesh containers (1) and a static model with
 * materials of its own (0). Tests write their model files as text, put them in the archive and
 * read the entries back by number. A failed load still takes up an entry, except when the name is
 * too long.
 */
#include "graphics/graphics_manager.h"
#include "graphics/model_data.h"
#include "graphics/model_instance.h"
#include "graphics/texture_manager.h"
#include "graphics_fixture.h"
#include "model_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace graphicstest;

class ModelData : public GraphicsFixture {
protected:
    // Left empty because each test needs an archive of its own: Load opens the device and has to
    // come before AddModel.
    void SetUp() override { }
    void Load(const std::vector<Member>& members) { Start(members); }
    void TearDown() override
    {
        // Models hold meshes and counted textures, so they are given up while the device and the
        // texture slots still exist.
        models.Clear();
        Stop();
    }
    ModelList models;
};

// Lists the containers siblings first, following each frame's chain, so two meshes in one frame
// give two entries. The cast relies on the loader having made them all ModelMeshContainer objects.
std::vector<ModelMeshContainer*> Containers(dx::Frame* root)
{
    std::vector<ModelMeshContainer*> out;
    VisitFramesSiblingsFirst(root, [&](dx::Frame* f) {
        for (dx::MeshContainer* c = f->meshContainer; c; c = c->next)
            out.push_back(static_cast<ModelMeshContainer*>(c));
    });
    return out;
}

TEST(ModelFolder, IsThePathUpToTheLastSlash)
{
    struct Case {
        const char* name;
        const char* folder;
    } cases[] = {
        { "model/hime/hime.x", "model/hime/" },
        { "hime.x", "" },
        // The file name also found earlier in the path stays in the folder.
        { "model/x/x", "model/x/" },
        { "model/dir/", "model/dir/" },
    };
    for (const Case& c : cases) {
        char folder[kModelFolderSize];
        // The slash is kept, so that a texture's file name can be put straight behind the folder.
        // A name without a slash gives an empty string.
        ModelFolderOf(c.name, folder);
        EXPECT_STREQ(folder, c.folder) << c.name;
    }
}

TEST_F(ModelData, SkinnedLoadNumbersFramesLinksBonesAndConvertsMeshes)
{
    Load({ { "model/strip/strip.x", Bytes(modelfixture::SkinnedStrip(30)) } });
    ASSERT_EQ(models.AddModel(gm().device, "model/strip/strip.x", 1), gpu::kOk);
    cModelData& m = *models.at(0).model;
    ASSERT_NE(m.frameRoot, nullptr);
    // The 30 bone frames and one more, which is numbered before them: B0 has id 1 and B29 has id
    // 30.
    EXPECT_EQ(m.frameCount, 31);
    EXPECT_STREQ(m.folder, "model/strip/");
    ASSERT_NE(m.FindFrame("B29"), nullptr);
    EXPECT_EQ(m.FindFrame("B29")->frame->frameId, 30);
    EXPECT_EQ(m.FindFrame("Nowhere"), nullptr);
    EXPECT_EQ(m.workBufferCapacity, 30u);
    ASSERT_TRUE(m.wholeMesh);
    ASSERT_TRUE(m.controller);
    EXPECT_EQ(m.controller->GetNumAnimationSets(), 2u);

    std::vector<ModelMeshContainer*> containers = Containers(m.frameRoot);
    ASSERT_EQ(containers.size(), 1u);
    const ModelMeshContainer& c = *containers[0];
    EXPECT_TRUE(c.bonesLinked);
    EXPECT_EQ(c.paletteSize, 26u);
    // A palette holds 26 matrices, so the mesh has to be split into groups that each use no more
    // bones than that.
    EXPECT_GE(c.attributeGroupCount, 2u) << "30 bones do not fit one palette";
    EXPECT_EQ(c.influenceCount, 2u);
    ASSERT_TRUE(c.gpuMesh);
    for (uint32_t b = 0; b < 30; ++b)
        EXPECT_EQ(c.boneFrameIds[b], static_cast<int32_t>(b) + 1);
    // The palette indices are read as a colour over the same bytes.
    bool retyped = false;
    for (const gpu::VertexElement& e : c.meshData.mesh->GetDeclaration())
        retyped |= e.usage == gpu::DeclUsage::BlendIndices && e.type == gpu::DeclType::Color;
    EXPECT_TRUE(retyped);
}

TEST_F(ModelData, FirstFrameOfANameWinsInSiblingFirstOrder)
{
    // Dup stands once inside A, moved by 1 along x, and once beside A, moved by 2, so the offset
    // tells which was found. Frame C brings a mesh because AddModel reports failure for a file
    // without one.
    std::string x = std::string(modelfixture::kHeader) + R"(
Frame A { Frame Dup { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } } }
Frame Dup { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 2,0,0,1;; } }
Frame C { Mesh M { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; } }
)";
    Load({ { "dup.x", Bytes(x) } });
    ASSERT_EQ(models.AddModel(gm().device, "dup.x", 1), gpu::kOk);
    const FrameMatrixEntry* e = models.at(0).model->FindFrame("Dup");
    ASSERT_NE(e, nullptr);
    // The top-level sibling is visited before the child of the first frame.
    EXPECT_FLOAT_EQ(e->frame->transformationMatrix.m[3][0], 2.0f);
}

TEST_F(ModelData, ABoneWithoutFrameLeavesItsMeshUndrawnAndTheOthersLinked)
{
    std::string good = modelfixture::SkinnedStrip(2);
    std::string bad = good;
    // Changes the first quoted name, where a bone refers to its frame, to one of the same length.
    // The frame itself is still called B1, so this bone finds no frame.
    bad.replace(bad.find("\"B1\""), 4, "\"Bx\"");
    // A second container in the same frame, linked on its own.
    std::string both = bad;
    size_t body = good.find(" Mesh Body");
    size_t end = good.find(" Frame B0");
    // The good mesh, cut out up to the first bone frame, goes behind the bad one and becomes the
    // second container of the same frame.
    both.insert(both.find(" Frame B0"), good.substr(body, end - body));
    Load({ { "bad.x", Bytes(both) } });
    ASSERT_EQ(models.AddModel(gm().device, "bad.x", 1), gpu::kOk);
    std::vector<ModelMeshContainer*> containers = Containers(models.at(0).model->frameRoot);
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_FALSE(containers[0]->bonesLinked);
    EXPECT_TRUE(containers[1]->bonesLinked);

    cModelInstance instance;
    instance.AttachData(models.at(0).model.get());
    ShaderEffect* effect = GetShaderEffects().Get("effect/mesh.fx");
    log().ClearLogs();
    instance.DrawSkinned(gm().device, effect);
    // Only the linked mesh is drawn (one group of two faces, one pass).
    EXPECT_EQ(log().draws.size(), 1u);
}

TEST_F(ModelData, MaterialTexturesAreCountedAndReturnedWithTheModel)
{
    // The model names its texture without a path; it is looked for in the model's folder and
    // registered under the full name.
    Load({ { "model/strip/strip.x", Bytes(modelfixture::SkinnedStrip(2, 40, "skin.png")) },
        { "model/strip/skin.png", SolidPng(4, 4, 0xFFFF0000) } });
    ASSERT_EQ(models.AddModel(gm().device, "model/strip/strip.x", 1), gpu::kOk);
    ASSERT_EQ(models.AddModel(gm().device, "model/strip/strip.x", 0), gpu::kOk);
    TextureHandle* handle = GetTextureManager().Find("model/strip/skin.png");
    ASSERT_NE(handle, nullptr);
    // Kept now, because the handle is given up with the last model and can't be asked for its slot
    // afterwards.
    int slot = handle->slot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(gm().textureSlots[slot].useCount, 2)
        << "one for the skinned container, one for the static model";
    EXPECT_EQ(models.at(1).model->materialCount, 1u);
    EXPECT_EQ(models.at(1).model->textureHandles[0], handle);
    models.Clear();
    EXPECT_EQ(models.size(), 0u);
    EXPECT_EQ(GetTextureManager().Find("model/strip/skin.png"), nullptr);
    EXPECT_EQ(gm().textureSlots[slot].texture, nullptr);
}

TEST_F(ModelData, TextureNamesThatDoNotFitAHandleAreLeftUntextured)
{
    // The folder has 107 characters and the file name 34. The model's own path still loads, but
    // the two together make 141, too many for a handle's name.
    std::string folder = "model/" + std::string(100, 'f') + "/";
    std::string file = std::string(30, 't') + ".png";
    Load({ { folder + "s.x", Bytes(modelfixture::SkinnedStrip(2, 40, file)) } });
    ASSERT_EQ(models.AddModel(gm().device, (folder + "s.x").c_str(), 0), gpu::kOk);
    EXPECT_EQ(models.at(0).model->textureHandles[0], nullptr);
}

TEST_F(ModelData, FailedLoadsKeepTheirEntryAndTooLongNamesAreRefused)
{
    Load({ { "flat.x", Bytes(std::string(modelfixture::kHeader) + "Frame F { }\n") } });
    EXPECT_TRUE(gpu::Failed(models.AddModel(gm().device, "missing.x", 1)));
    EXPECT_TRUE(gpu::Failed(models.AddModel(gm().device, "missing.x", 0)));
    // Entries are addressed by number, so a failed load keeps its place and the numbers given out
    // stay in step with the calls.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models.at(0).model->frameRoot, nullptr);
    EXPECT_FALSE(models.at(1).model->wholeMesh);
    EXPECT_EQ(models.at(1).model->materialCount, 0u);
    // A hierarchy without any mesh: the whole-file mesh cannot be made, and that is reported.
    EXPECT_TRUE(gpu::Failed(models.AddModel(gm().device, "flat.x", 1)));
    // The frames were read before the whole-file mesh failed, and they stay in the entry although
    // the call reports an error.
    EXPECT_NE(models.at(2).model->frameRoot, nullptr);

    // As many characters as the buffer has bytes, which leaves no room for the terminating zero.
    // The name is refused before an entry is made, so the size stays 3.
    std::string longName(kModelNameSize, 'n');
    EXPECT_EQ(models.AddModel(gm().device, longName.c_str(), 1), gpu::kFail);
    EXPECT_EQ(models.size(), 3u);
}

} // namespace
