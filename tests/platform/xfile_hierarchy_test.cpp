/*
 * Checks what the loaders make of the shared hierarchy file and of a few short texts: the frame
 * tree with its meshes, skin, materials and adjacency, and the single merged mesh. Most tests load
 * through LoadedHierarchy, assert its result first and then walk from its root, since a failed
 * load leaves no tree to follow. Many expected numbers describe the same file, so a change to
 * HierarchyFile moves vertex counts, subset ranges, dump text and the number of allocations
 * together.
 */
#include "platform/d3dx/xfile_dump.h"
#include "platform/d3dx/xfile_frame.h"
#include "platform/d3dx/xfile_loader.h"
#include "xfile_test_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using xfixture::HierarchyFile;
using xfixture::LoadedHierarchy;

// A bone lists its vertices and their weights in parallel arrays, so a vertex missing from the
// list has weight 0 for that bone.
float Weight(const dx::SkinInfo& skin, uint32_t bone, uint32_t vertex)
{
    const dx::SkinInfo::Bone& b = skin.GetBone(bone);
    for (size_t i = 0; i < b.vertices.size(); ++i)
        if (b.vertices[i] == vertex)
            return b.weights[i];
    return 0.0f;
}

// The allocator's log shows the order: a frame comes first, then its mesh, then its children, then
// its sibling. Body's mesh is therefore made before Arm, and Second waits until the whole tree
// under Root is done.
TEST(XFileHierarchy, FramesAreCreatedDepthFirstInFileOrderAndLinked)
{
    LoadedHierarchy h(HierarchyFile());
    ASSERT_EQ(h.result, gpu::kOk);
    const std::vector<std::string> expected { "frame Root", "frame Body", "mesh BodyMesh", "frame Arm",
        "frame Leg", "frame Second", "mesh Plain" };
    EXPECT_EQ(h.allocator.creationOrder, expected);

    dx::Frame* root = h.root;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Root");
    ASSERT_NE(root->sibling, nullptr);
    EXPECT_EQ(root->sibling->name, "Second");
    dx::Frame* body = root->firstChild;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->name, "Body");
    EXPECT_EQ(body->sibling->name, "Leg");
    EXPECT_EQ(body->firstChild->name, "Arm");
    EXPECT_FLOAT_EQ(body->transformationMatrix.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(root->sibling->transformationMatrix.m[3][0], 5.0f);
}

TEST(XFileHierarchy, FrameFindSearchesChildrenBeforeSiblings)
{
    // One Dup lies inside A, the other beside it, so the order of the search decides which is
    // found.
    const std::string text = std::string(xfixture::kHeader)
        + "Frame A { Frame Dup { Frame Deep {} } } Frame Dup { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, "
          "0,0,2,0, "
          "0,0,0,1;; } }";
    LoadedHierarchy h(text);
    ASSERT_EQ(h.result, gpu::kOk);
    dx::Frame* found = dx::FrameFind(h.root, "Dup");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, h.root->firstChild);
    EXPECT_EQ(dx::FrameFind(h.root, "Deep"), h.root->firstChild->firstChild);
    EXPECT_EQ(dx::FrameFind(h.root, "Missing"), nullptr);
}

// Two quads share an edge but give its ends different normals. A vertex holds one normal, so both
// ends are copied, and each copy must bring along the position, texture coordinates and bone
// weights of its source: 6 file vertices become 8, with 6 copied from 3 and 7 from 2.
TEST(XFileHierarchy, VertexSplitWhereNormalsDifferCarriesSkinWeights)
{
    LoadedHierarchy h(HierarchyFile());
    ASSERT_EQ(h.result, gpu::kOk);
    const dx::MeshContainer* c = h.root->firstChild->meshContainer;
    ASSERT_NE(c, nullptr);
    const dx::Mesh& mesh = *c->meshData.mesh;
    EXPECT_EQ(mesh.GetFVF(), uint32_t { gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfTex1 });
    EXPECT_EQ(mesh.GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(mesh.GetNumFaces(), 4u); // two quads as fans
    ASSERT_EQ(mesh.GetNumVertices(), 8u); // the shared edge's two vertices are copied

    // File vertices keep their numbers; the copies of vertices 3 and 2 follow, with the second normal.
    struct Case {
        uint32_t vertex;
        dx::Vec3 position;
        dx::Vec3 normal;
        float bodyWeight;
        float armWeight;
    };
    const Case cases[] = {
        { 0, { 0, 0, 0 }, { 0, 0, -1 }, 1.0f, 0.0f },
        { 2, { 1, 1, 0 }, { 0, 0, -1 }, 0.5f, 0.5f },
        { 3, { 1, 0, 0 }, { 0, 0, -1 }, 0.5f, 0.5f },
        { 4, { 2, 1, 0 }, { 0, 1, 0 }, 0.0f, 1.0f },
        { 6, { 1, 0, 0 }, { 0, 1, 0 }, 0.5f, 0.5f },
        { 7, { 1, 1, 0 }, { 0, 1, 0 }, 0.5f, 0.5f },
    };
    ASSERT_TRUE(c->skinInfo);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vertex);
        dx::Vec3 p = mesh.Position(k.vertex);
        dx::Vec3 n = mesh.Normal(k.vertex);
        EXPECT_FLOAT_EQ(p.x, k.position.x);
        EXPECT_FLOAT_EQ(p.y, k.position.y);
        EXPECT_FLOAT_EQ(n.y, k.normal.y);
        EXPECT_FLOAT_EQ(n.z, k.normal.z);
        EXPECT_FLOAT_EQ(Weight(*c->skinInfo, 0, k.vertex), k.bodyWeight);
        EXPECT_FLOAT_EQ(Weight(*c->skinInfo, 1, k.vertex), k.armWeight);
    }
    float uv[2];
    // Vertex 7 starts at byte 7 * 32 = 224. memcpy takes the floats out of the raw bytes without
    // relying on their alignment.
    std::memcpy(uv, mesh.VertexData() + 7 * 32 + mesh.Layout().texcoord, sizeof uv);
    EXPECT_FLOAT_EQ(uv[0], 0.5f); // the copy of vertex 2 keeps its coordinates
    EXPECT_FLOAT_EQ(uv[1], 0.0f);
}

TEST(XFileHierarchy, MaterialsSkinAndAttributesOfAContainer)
{
    LoadedHierarchy h(HierarchyFile());
    ASSERT_EQ(h.result, gpu::kOk);
    const dx::MeshContainer* c = h.root->firstChild->meshContainer;
    ASSERT_EQ(c->materials.size(), 2u);
    EXPECT_EQ(c->materials[0].textureFilename, "skin.png");
    EXPECT_FLOAT_EQ(c->materials[0].material.diffuse.g, 0.8f);
    EXPECT_FLOAT_EQ(c->materials[0].material.power, 10.0f);
    // The file format's material has no ambient colour, so it stays black.
    EXPECT_FLOAT_EQ(c->materials[0].material.ambient.r, 0.0f);
    EXPECT_EQ(c->materials[1].textureFilename, "");
    EXPECT_FLOAT_EQ(c->materials[1].material.emissive.b, 0.1f);

    const auto& table = c->meshData.mesh->GetAttributeTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].attribId, 0u);
    EXPECT_EQ(table[0].faceCount, 2u);
    EXPECT_EQ(table[1].attribId, 1u);
    EXPECT_EQ(table[1].faceStart, 2u);

    ASSERT_EQ(c->skinInfo->GetNumBones(), 2u);
    EXPECT_STREQ(c->skinInfo->GetBoneName(0), "Body");
    EXPECT_STREQ(c->skinInfo->GetBoneName(1), "Arm");
    EXPECT_EQ(c->skinInfo->GetBoneName(2), nullptr);
    // Arm lies 1 along x from Body, whose space the mesh is in, so its offset matrix moves points
    // back by 1.
    EXPECT_FLOAT_EQ(c->skinInfo->GetBoneOffsetMatrix(1)->m[3][0], -1.0f);

    // The mesh without a material list reaches the allocator with no materials at all.
    EXPECT_EQ(h.allocator.materialCounts, (std::vector<uint32_t> { 2, 0 }));
    EXPECT_EQ(h.root->sibling->meshContainer->skinInfo, nullptr);
}

TEST(XFileHierarchy, AdjacencyLinksFacesAcrossSplitEdges)
{
    LoadedHierarchy h(HierarchyFile());
    ASSERT_EQ(h.result, gpu::kOk);
    const dx::MeshContainer* c = h.root->firstChild->meshContainer;
    // Twelve entries are three edges for each of four faces. Matching by the split vertex numbers
    // would make the shared edge look like the border of two separate quads.
    ASSERT_EQ(c->adjacency.size(), 12u);
    // Face 1 (0, 2, 3) meets face 2 (3', 2', 4) across the edge 2-3 although the copies differ.
    auto neighbours = [&](uint32_t f) {
        return std::vector<uint32_t>(c->adjacency.begin() + f * 3, c->adjacency.begin() + f * 3 + 3);
    };
    auto has = [](const std::vector<uint32_t>& v, uint32_t f) {
        return std::find(v.begin(), v.end(), f) != v.end();
    };
    EXPECT_TRUE(has(neighbours(1), 2));
    EXPECT_TRUE(has(neighbours(2), 1));
    EXPECT_TRUE(has(neighbours(0), 1));
    EXPECT_TRUE(has(neighbours(0), dx::kNoNeighbour));
}

TEST(XFileHierarchy, AFailingAllocatorFailsTheLoadAndFreesWhatWasMade)
{
    // The file makes seven objects, five frames and two meshes, so each creation fails once. At 0
    // nothing has been made yet; at 6 everything but the last mesh has been, and must be handed
    // back to the allocator.
    for (int failAt = 0; failAt < 7; ++failAt) {
        SCOPED_TRACE(failAt);
        xfixture::CountingAllocator allocator;
        allocator.failAtCreation = failAt;
        dx::Frame* root = nullptr;
        std::unique_ptr<dx::AnimationController> controller;
        std::string text = HierarchyFile();
        gpu::Result r = dx::LoadMeshHierarchyFromXInMemory(
            text.data(), text.size(), dx::kMeshManaged, &allocator, &root, &controller);
        EXPECT_EQ(r, gpu::kOutOfMemory);
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(allocator.framesCreated, allocator.framesDestroyed);
        EXPECT_EQ(allocator.containersCreated, allocator.containersDestroyed);
    }
}

TEST(XFileWholeMesh, MergesEveryMeshWithItsFrameTransformAndMaterials)
{
    std::string text = HierarchyFile();
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    ASSERT_TRUE(mesh);
    // Plain alone has positions only, 12 bytes a vertex, yet the merged mesh keeps one format wide
    // enough for both. Its 11 vertices are the 8 of Body's mesh and the 3 of Plain.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(mesh->GetNumVertices(), 11u);
    EXPECT_EQ(mesh->GetNumFaces(), 5u);
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0].textureFilename, "skin.png");
    // The mesh without a list gets the grey default.
    EXPECT_FLOAT_EQ(materials[2].material.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(materials[2].material.diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(materials[2].material.specular.g, 0.5f);

    // Body's mesh is raised by Body's matrix; Plain is moved by Second's.
    EXPECT_FLOAT_EQ(mesh->Position(1).y, 3.0f);
    // Plain's vertices start at 8. Vertex 9 keeps its y, as Second moves only along x, and vertex
    // 10 goes from x = 1 to 1 + 5 = 6.
    EXPECT_FLOAT_EQ(mesh->Position(9).y, 1.0f);
    EXPECT_FLOAT_EQ(mesh->Position(10).x, 6.0f);
    // Body's mesh takes materials 0 and 1, so Plain's one subset is renumbered from 0 to 2.
    const dx::AttributeRange* plain = mesh->FindSubset(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->faceStart, 4u);
    EXPECT_EQ(plain->faceCount, 1u);
    // The first index of face 4 is Plain's vertex 0, shifted by the 8 vertices before it.
    EXPECT_EQ(mesh->IndexData()[12], 8u);
}

TEST(XFileWholeMesh, VertexColoursGiveThe36ByteStride)
{
    // Each colour entry names its vertex and then gives red, green, blue and alpha, while the
    // stored word runs alpha, red, green, blue. The entry for vertex 2 has alpha 0.5, and 0.5 *
    // 255 = 127.5 rounds up to 0x80.
    const std::string text = std::string(xfixture::kHeader) + R"(
Mesh Coloured {
  3; 0;0;0;, 0;1;0;, 1;0;0;;
  1; 3;0,1,2;;
  MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; }
  MeshTextureCoords { 3; 0;0;, 0;1;, 1;0;; }
  MeshVertexColors { 2; 0;1;0;0;1;;, 2;0;0;1;0.5;;; }
  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
}
)";
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 36u);
    auto colour = [&](uint32_t v) {
        uint32_t c;
        std::memcpy(&c, mesh->VertexData() + v * 36 + mesh->Layout().diffuse, 4);
        return c;
    };
    EXPECT_EQ(colour(0), 0xFFFF0000u);
    EXPECT_EQ(colour(1), 0xFFFFFFFFu); // no colour given: white
    EXPECT_EQ(colour(2), 0x800000FFu);
}

TEST(XFileDump, ListsFramesMeshesMaterialsAndBones)
{
    LoadedHierarchy h(HierarchyFile());
    ASSERT_EQ(h.result, gpu::kOk);
    // The text is compared whole, spaces and number format included. A pair such as 4+4 is a start
    // and a count: subset 1 uses vertices 4 to 7, which are the file's 4 and 5 and the two copies.
    // A bone's weights count the copies too, four from the file and two more.
    const std::string expected = R"(frame "Root" [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]
  frame "Body" [1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1]
    mesh "BodyMesh" fvf 0x112 stride 32 vertices 8 faces 4 subsets {0: faces 0+2 vertices 0+4} {1: faces 2+2 vertices 4+4}
      material diffuse (1 0.8 0.6 1) texture "skin.png"
      material diffuse (0.2 0.2 0.9 1) texture ""
      bone "Body" 6 weights
      bone "Arm" 6 weights
    frame "Arm" [1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1]
  frame "Leg" [1 0 0 0 0 1 0 0 0 0 1 0 0 -1 0 1]
frame "Second" [1 0 0 0 0 1 0 0 0 0 1 0 5 0 0 1]
  mesh "Plain" fvf 0x2 stride 12 vertices 3 faces 1 subsets {0: faces 0+1 vertices 0+3}
)";
    EXPECT_EQ(dx::DumpFrameTree(h.root), expected);
}

TEST(XFileBounds, FrameSphereCoversTheVerticesInTheFramesPose)
{
    // The points -1 and 3 on the x axis give centre 1 and radius 2, and Top lifts the centre to y
    // = 10. The repeated corner is there just to give the mesh a face.
    const std::string text = std::string(xfixture::kHeader) + R"(
Frame Top {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,10,0,1;; }
  Mesh { 2; -1;0;0;, 3;0;0;; 1; 3;0,1,1;; }
}
)";
    LoadedHierarchy h(text);
    ASSERT_EQ(h.result, gpu::kOk);
    dx::Vec3 centre;
    float radius = -1.0f;
    ASSERT_EQ(dx::FrameCalculateBoundingSphere(h.root, &centre, &radius), gpu::kOk);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 10.0f);
    EXPECT_FLOAT_EQ(radius, 2.0f);

    LoadedHierarchy empty(std::string(xfixture::kHeader) + "Frame Nothing {}");
    ASSERT_EQ(empty.result, gpu::kOk);
    // A tree without vertices is no failure. The radius still holds 2 from the first call, so the
    // 0 must really be written.
    ASSERT_EQ(dx::FrameCalculateBoundingSphere(empty.root, &centre, &radius), gpu::kOk);
    EXPECT_FLOAT_EQ(radius, 0.0f);
}

} // namespace
