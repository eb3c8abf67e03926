/*
 * Writes a skinned strip as a text X file in memory, loads it and converts its skin into a mesh
 * with bone palettes. The checks look at the layout of the face groups, and skin the same vertices
 * twice on the CPU with the same random matrices: once from the source bone lists, once from the
 * packed blend data. SkinnedChain loads and converts in its constructor, so a test checks its
 * results before using the meshes. Other tests build a SkinInfo by hand.
 */
#include "platform/d3dx/skin_info.h"
#include "platform/d3dx/xfile_loader.h"
#include "platform/os/crt_random.h"
#include "xfile_test_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace {

// A strip of `bones` segments along y, each a quad of two triangles; segment k is weighted to
// bones k and k + 1 (the last to itself only), so neighbouring faces share bones and the
// vertices have one or two influences. The last two segments have a second material.
std::string ChainFile(int bones)
{
    std::string s = std::string(xfixture::kHeader) + "Frame Root {\n";
    // Each frame stays open so that the next nests inside it; the second loop writes the closing
    // braces. With 3 bones, B2 sits in B1, B1 in B0 and B0 in Root.
    for (int b = 0; b < bones; ++b)
        s += "Frame B" + std::to_string(b)
            + " { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }\n";
    for (int b = 0; b < bones; ++b)
        s += "}\n";
    const int rows = bones + 1;
    s += "Mesh Strip {\n" + std::to_string(rows * 2) + ";\n";
    for (int r = 0; r < rows; ++r)
        s += "0;" + std::to_string(r) + ";0;, 1;" + std::to_string(r) + ";0;"
            + (r + 1 == rows ? ";\n" : ",\n");
    s += std::to_string(bones) + ";\n";
    for (int k = 0; k < bones; ++k) {
        // Row r holds vertices 2r and 2r + 1, and the corners go round the quad: segment 1 gives
        // 2,4,5,3.
        int a = 2 * k;
        s += "4;" + std::to_string(a) + "," + std::to_string(a + 2) + "," + std::to_string(a + 3) + ","
            + std::to_string(a + 1) + (k + 1 == bones ? ";;\n" : ";,\n");
    }
    s += "MeshNormals { 1; 0;0;-1;; " + std::to_string(bones) + ";\n";
    for (int k = 0; k < bones; ++k)
        s += std::string("4;0,0,0,0") + (k + 1 == bones ? ";;\n" : ";,\n");
    s += "}\nMeshMaterialList { 2; " + std::to_string(bones) + ";";
    // With 30 bones, faces 0 to 27 get material 0 and faces 28 and 29 material 1, so the file
    // already has them in material order.
    for (int k = 0; k < bones; ++k)
        s += std::string(k < bones - 2 ? "0" : "1") + (k + 1 == bones ? ";;" : ",");
    s += " Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } }\n";
    s += "XSkinMeshHeader { 2; 4; " + std::to_string(bones) + "; }\n";
    for (int b = 0; b < bones; ++b) {
        // Row b is fully on bone b when it is the first row, else shared with bone b - 1.
        std::vector<std::pair<int, float>> w;
        for (int v : { 2 * b, 2 * b + 1 })
            w.push_back({ v, b == 0 ? 1.0f : 0.5f });
        // The top row belongs to the last bone alone and takes full weight, which keeps the sum at
        // 1 for each vertex. With 3 bones, bone 1 lists 2,3,4,5 at 0.5, and bone 2 lists 4,5 at
        // 0.5 and 6,7 at 1.
        if (b + 1 == bones)
            for (int v : { 2 * b + 2, 2 * b + 3 })
                w.push_back({ v, 1.0f });
        else
            for (int v : { 2 * b + 2, 2 * b + 3 })
                w.push_back({ v, 0.5f });
        s += "SkinWeights { \"B" + std::to_string(b) + "\"; " + std::to_string(w.size()) + "; ";
        for (size_t i = 0; i < w.size(); ++i)
            s += std::to_string(w[i].first) + (i + 1 == w.size() ? "; " : ", ");
        for (size_t i = 0; i < w.size(); ++i)
            s += std::to_string(w[i].second) + (i + 1 == w.size() ? "; " : ", ");
        s += "1,0,0,0, 0,1,0,0, 0,0,1,0, 0," + std::to_string(-b) + ",0,1;; }\n";
    }
    return s + "}\n}\n";
}

float RandomUnit()
{
    return static_cast<float>(plat::CrtRand()) / plat::kCrtRandMax * 2.0f - 1.0f;
}

dx::Matrix RandomBoneMatrix()
{
    // C++ does not fix the order in which the arguments are evaluated, so one seed may give other
    // matrices with another compiler. The tests allow for it: both skinnings share the same
    // matrices.
    return dx::MatrixRotationYawPitchRoll(RandomUnit(), RandomUnit(), RandomUnit())
        * dx::MatrixTranslation(RandomUnit() * 3, RandomUnit() * 3, RandomUnit() * 3);
}

// Skinning of the source: every bone's influence on the vertex, as the file gives it.
dx::Vec3 SkinSource(
    const dx::SkinInfo& skin, const dx::Mesh& mesh, uint32_t v, const std::vector<dx::Matrix>& bones)
{
    dx::Vec3 sum;
    // Takes every listed influence, with no limit of four and no rescaling, so it matches the
    // blended form only where a vertex has at most four bones and weights that sum to 1. A vertex
    // in no list gets no contribution, while VertexInfluences gives it to bone 0.
    for (uint32_t b = 0; b < skin.GetNumBones(); ++b) {
        const dx::SkinInfo::Bone& bone = skin.GetBone(b);
        for (size_t i = 0; i < bone.vertices.size(); ++i)
            if (bone.vertices[i] == v)
                sum = sum
                    + dx::Vec3TransformCoord(mesh.Position(v), bone.offset * bones[b]) * bone.weights[i];
    }
    return sum;
}

// Skinning of the blended form as the vertex program does it: palette-local byte indices and
// all weights but the last, the last being 1 minus their sum.
dx::Vec3 SkinBlended(const dx::SkinInfo& skin, const dx::Mesh& mesh, const dx::BoneCombination& group,
    uint32_t v, uint32_t influences, const std::vector<dx::Matrix>& bones)
{
    const dx::FvfLayout& l = mesh.Layout();
    const uint8_t* p = mesh.VertexData() + static_cast<size_t>(v) * l.stride;
    float weights[4] = {};
    // The count must be 1 to 4, since the subtraction is unsigned and the array has four slots.
    // With 4 influences, three floats are read and the index bytes follow at betaOffset + 12; with
    // 2, one float and the bytes at + 4.
    std::memcpy(weights, p + l.betaOffset, 4 * (influences - 1));
    uint8_t index[4];
    std::memcpy(index, p + l.betaOffset + 4 * (influences - 1), 4);
    float last = 1.0f;
    for (uint32_t k = 0; k + 1 < influences; ++k)
        last -= weights[k];
    weights[influences - 1] = last;
    dx::Vec3 sum;
    for (uint32_t k = 0; k < influences; ++k) {
        // The stored byte is a position in this group's palette, and the palette entry is the
        // bone's number in the SkinInfo. at() throws when the byte lies beyond the palette.
        uint32_t bone = group.boneIds.at(index[k]);
        if (weights[k] == 0.0f)
            continue;
        EXPECT_NE(bone, dx::kUnusedBone);
        sum = sum
            + dx::Vec3TransformCoord(mesh.Position(v), *skin.GetBoneOffsetMatrix(bone) * bones[bone])
                * weights[k];
    }
    return sum;
}

// Owns the loaded file and the converted mesh. The container points into the tree held by h, so it
// must not be used after this object is gone. The conversion result stays kFail when no skinned
// mesh is found.
struct SkinnedChain {
    xfixture::LoadedHierarchy h;
    const dx::MeshContainer* container = nullptr;
    dx::SkinInfo::BlendedMesh blended;
    gpu::Result converted = gpu::kFail;

    SkinnedChain(int bones, uint32_t palette)
        : h(ChainFile(bones))
    {
        // Visits Root and its siblings but no children, which is enough because ChainFile puts the
        // mesh directly in Root.
        for (dx::Frame* f = h.root; f && !container; f = f->sibling)
            container = f->meshContainer;
        if (container && container->skinInfo)
            converted = container->skinInfo->ConvertToIndexedBlendedMesh(
                *container->meshData.mesh, dx::kMeshManaged, palette, &blended);
    }
};

TEST(XFileSkin, ThirtyBonesSplitIntoGroupsThatFitThePalette)
{
    SkinnedChain chain(30, 26);
    ASSERT_EQ(chain.h.result, gpu::kOk);
    ASSERT_EQ(chain.converted, gpu::kOk);
    const dx::Mesh& mesh = *chain.blended.mesh;
    EXPECT_EQ(chain.blended.maxVertexInfluences, 2u);
    // Two betas: the first is a float weight and the second holds the four index bytes, the layout
    // SkinBlended reads.
    EXPECT_EQ(mesh.GetFVF(), dx::FvfXyzB(2) | dx::kFvfLastBetaUByte4 | uint32_t { gpu::kFvfNormal });
    // The second material's two segments use bones 27, 28 and 29 and make the third group.
    EXPECT_EQ(chain.blended.combinations.size(), 3u); // the first material's 29 bones need two palettes

    uint32_t facesSeen = 0;
    const auto& table = mesh.GetAttributeTable();
    ASSERT_EQ(table.size(), chain.blended.combinations.size());
    for (uint32_t g = 0; g < chain.blended.combinations.size(); ++g) {
        const dx::BoneCombination& c = chain.blended.combinations[g];
        SCOPED_TRACE(g);
        EXPECT_EQ(c.faceStart, facesSeen);
        facesSeen += c.faceCount;
        // Attribute ids number the groups, not the materials, since one material can need several
        // palettes.
        EXPECT_EQ(table[g].attribId, g);
        EXPECT_EQ(table[g].faceCount, c.faceCount);
        // The list has the full palette size; entries without a bone hold kUnusedBone.
        ASSERT_EQ(c.boneIds.size(), 26u);
        std::set<uint32_t> palette;
        for (uint32_t b : c.boneIds)
            if (b != dx::kUnusedBone)
                palette.insert(b);
        EXPECT_LE(palette.size(), 26u);
        // Each face of the group uses only vertices of the group's range.
        for (uint32_t f = c.faceStart; f < c.faceStart + c.faceCount; ++f)
            for (int k = 0; k < 3; ++k) {
                uint16_t v = mesh.IndexData()[f * 3 + k];
                EXPECT_GE(v, c.vertexStart);
                EXPECT_LT(v, c.vertexStart + c.vertexCount);
            }
    }
    EXPECT_EQ(facesSeen, mesh.GetNumFaces());
    EXPECT_EQ(mesh.GetNumFaces(), chain.container->meshData.mesh->GetNumFaces());
}

TEST(XFileSkin, SkinningTheBlendedMeshMatchesSkinningTheSource)
{
    // Segment 5 has vertices on bones 4, 5 and 6, so a palette of 4 holds two such middle segments
    // at most and gives many small groups.
    for (uint32_t palette : { 26u, 4u }) {
        SCOPED_TRACE(palette);
        SkinnedChain chain(30, palette);
        ASSERT_EQ(chain.converted, gpu::kOk);
        const dx::SkinInfo& skin = *chain.container->skinInfo;
        const dx::Mesh& source = *chain.container->meshData.mesh;
        const dx::Mesh& blended = *chain.blended.mesh;
        plat::CrtSrand(7);
        std::vector<dx::Matrix> bones;
        for (uint32_t b = 0; b < skin.GetNumBones(); ++b)
            bones.push_back(RandomBoneMatrix());

        // Every blended face, skinned, lies where the source face it came from lies.
        for (const dx::BoneCombination& group : chain.blended.combinations) {
            EXPECT_LE(std::count_if(group.boneIds.begin(), group.boneIds.end(),
                          [](uint32_t b) { return b != dx::kUnusedBone; }),
                palette);
            for (uint32_t f = group.faceStart; f < group.faceStart + group.faceCount; ++f)
                for (int k = 0; k < 3; ++k) {
                    uint32_t bv = blended.IndexData()[f * 3 + k];
                    // Both meshes are read at the same face and corner, so the test also needs the
                    // conversion to keep that order. Vertex numbers may differ, hence the two
                    // indices.
                    uint32_t sv = source.IndexData()[f * 3 + k];
                    dx::Vec3 expected = SkinSource(skin, source, sv, bones);
                    dx::Vec3 actual
                        = SkinBlended(skin, blended, group, bv, chain.blended.maxVertexInfluences, bones);
                    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
                    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
                    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
                }
        }
    }
}

TEST(XFileSkin, UpToFourInfluencesBlendLikeTheSource)
{
    auto mesh = dx::Mesh::Create(1, 3, dx::kMeshManaged, gpu::kFvfXyz | gpu::kFvfNormal);
    ASSERT_TRUE(mesh);
    mesh->SetPosition(0, { 0, 0, 0 });
    mesh->SetPosition(1, { 0, 1, 0 });
    mesh->SetPosition(2, { 1, 0, 0 });
    const uint16_t face[3] = { 0, 1, 2 };
    std::memcpy(mesh->IndexData(), face, sizeof face);
    mesh->SortFacesByAttribute();
    std::vector<dx::SkinInfo::Bone> bones;
    auto bone = [&](std::vector<uint32_t> v, std::vector<float> w) {
        // Name and offset come from the count before the push: the third bone is b2, moved by -2
        // along y. The unsigned size is cast before it is negated.
        bones.push_back(
            { "b" + std::to_string(bones.size()), dx::MatrixTranslation(0, -float(bones.size()), 0), v, w });
    };
    // Vertex 0 gets 0.4 + 0.3 + 0.2 + 0.1, vertex 1 gets 0.5 + 0.25 + 0.25 and vertex 2 a single
    // 1.0: four, three and one influences, each summing to 1.
    bone({ 0 }, { 0.4f });
    bone({ 0, 1 }, { 0.3f, 0.5f });
    bone({ 0, 1 }, { 0.2f, 0.25f });
    bone({ 0 }, { 0.1f });
    bone({ 1, 2 }, { 0.25f, 1.0f });
    dx::SkinInfo skin(3, bones);
    dx::SkinInfo::BlendedMesh blended;
    ASSERT_EQ(skin.ConvertToIndexedBlendedMesh(*mesh, dx::kMeshManaged, 26, &blended), gpu::kOk);
    EXPECT_EQ(blended.maxVertexInfluences, 4u);
    EXPECT_EQ(blended.mesh->GetFVF(), dx::FvfXyzB(4) | dx::kFvfLastBetaUByte4 | uint32_t { gpu::kFvfNormal });
    ASSERT_EQ(blended.combinations.size(), 1u);
    plat::CrtSrand(3);
    std::vector<dx::Matrix> matrices;
    for (size_t b = 0; b < bones.size(); ++b)
        matrices.push_back(RandomBoneMatrix());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        dx::Vec3 expected = SkinSource(skin, *mesh, face[k], matrices);
        // The count is 4 for all three vertices because they share one format; those with fewer
        // bones must have zero weight in the spare slots.
        dx::Vec3 actual = SkinBlended(
            skin, *blended.mesh, blended.combinations[0], blended.mesh->IndexData()[k], 4, matrices);
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
}

TEST(XFileSkin, StrongestFourInfluencesAreKeptAndRescaled)
{
    std::vector<dx::SkinInfo::Bone> bones;
    // The four strongest are 0.3, 0.25, 0.2 and 0.1, together 0.85, by which each is divided.
    // Bones 0 and 5 tie at 0.1, and the lower number is expected to stay.
    const float weights[] = { 0.1f, 0.3f, 0.05f, 0.25f, 0.2f, 0.1f };
    for (int b = 0; b < 6; ++b)
        bones.push_back({ "b" + std::to_string(b), dx::Matrix::Identity(), { 0 }, { weights[b] } });
    bones.push_back({ "unused", dx::Matrix::Identity(), {}, {} });
    // There are two vertices but the bones list only vertex 0, which leaves vertex 1 without a
    // weight.
    dx::SkinInfo skin(2, bones);
    auto influences = skin.VertexInfluences();
    ASSERT_EQ(influences[0].size(), 4u);
    const uint32_t order[] = { 1, 3, 4, 0 };
    float sum = 0;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(influences[0][k].bone, order[k]);
        sum += influences[0][k].weight;
    }
    EXPECT_FLOAT_EQ(sum, 1.0f);
    EXPECT_NEAR(influences[0][0].weight, 0.3f / 0.85f, 1e-6f);
    // A vertex no bone moves follows bone 0 fully.
    ASSERT_EQ(influences[1].size(), 1u);
    EXPECT_EQ(influences[1][0].bone, 0u);
    EXPECT_FLOAT_EQ(influences[1][0].weight, 1.0f);
}

TEST(XFileSkin, ConversionRefusesPalettesThatCannotHoldAFace)
{
    SkinnedChain tooSmall(30, 1); // a face of the chain needs two bones
    EXPECT_EQ(tooSmall.converted, gpu::kFail);
    // An empty palette is refused as a bad argument, whereas a palette of 1 is a valid request
    // that fails on the faces.
    SkinnedChain none(3, 0);
    EXPECT_EQ(none.converted, gpu::kInvalidCall);
}

} // namespace
