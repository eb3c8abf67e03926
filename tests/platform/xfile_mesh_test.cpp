/*
 * Exercises the mesh type and the code that fills it: vertex formats, declarations and clones on
 * meshes made by hand, then normals, shapes and bounds, and last the builder's adjacency and its
 * 16-bit vertex limit. Vertex bytes are reached through the stride and offsets of a mesh's own
 * layout, because these change with the format. The last two tests skip the loaders: they generate
 * X text, parse it into a document and hand its first mesh to BuildMesh, which gives out the
 * adjacency and the error text they compare.
 */
#include "platform/d3dx/mesh.h"
#include "platform/d3dx/mesh_builder.h"
#include "platform/d3dx/mesh_shapes.h"
#include "platform/d3dx/ray_mesh.h"
#include "platform/d3dx/xfile_loader.h"
#include "xfile_test_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kXyz = gpu::kFvfXyz;
constexpr uint32_t kNormal = gpu::kFvfNormal;
constexpr uint32_t kDiffuse = gpu::kFvfDiffuse;
constexpr uint32_t kTex = gpu::kFvfTex1;
// Three betas, the last of them four index bytes rather than a float: 12 bytes of position, 8 of
// weights, 4 of indices, 12 of normal and 8 of texture coordinates make 44.
const uint32_t kBlended = dx::FvfXyzB(3) | dx::kFvfLastBetaUByte4 | kNormal | kTex;

TEST(XFileMesh, VertexLayoutsFollowTheFormatOrder)
{
    struct Case {
        uint32_t fvf;
        uint32_t stride;
        // Byte offsets into the vertex, or -1 where the format has no such part.
        int normal, diffuse, texcoord;
    };
    const Case cases[] = {
        { kXyz | kNormal | kTex, 32, 12, -1, 24 },
        { kXyz | kNormal | kDiffuse | kTex, 36, 12, 24, 28 },
        { kXyz, 12, -1, -1, -1 },
        { kBlended, 44, 24, -1, 36 }, // two weights and the index bytes after the position
        { dx::FvfXyzB(1) | dx::kFvfLastBetaUByte4 | kNormal, 28, 16, -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fvf);
        dx::FvfLayout l = dx::GetFvfLayout(c.fvf);
        EXPECT_EQ(dx::FvfVertexSize(c.fvf), c.stride);
        EXPECT_EQ(l.normal, c.normal);
        EXPECT_EQ(l.diffuse, c.diffuse);
        EXPECT_EQ(l.texcoord, c.texcoord);
    }
    EXPECT_FALSE(dx::FvfSupported(kNormal)); // no position
    EXPECT_FALSE(dx::FvfSupported(dx::FvfXyzB(5))); // five weights do not fit one element
    // 65,535 vertices are the most a mesh takes, the same limit that the split test further down
    // runs into.
    EXPECT_FALSE(dx::Mesh::Create(1, 65536, dx::kMeshManaged, kXyz));
    EXPECT_TRUE(dx::Mesh::Create(1, 65535, dx::kMeshManaged, kXyz));
}

TEST(XFileMesh, DeclarationOfABlendedFormatAndItsRetyping)
{
    auto mesh = dx::Mesh::Create(1, 3, dx::kMeshManaged, kBlended);
    ASSERT_TRUE(mesh);
    const auto& decl = mesh->GetDeclaration();
    ASSERT_EQ(decl.size(), 5u);
    EXPECT_EQ(decl[1].usage, gpu::DeclUsage::BlendWeight);
    EXPECT_EQ(decl[1].type, gpu::DeclType::Float2);
    EXPECT_EQ(decl[1].offset, 12);
    EXPECT_EQ(decl[2].usage, gpu::DeclUsage::BlendIndices);
    EXPECT_EQ(decl[2].type, gpu::DeclType::UByte4);
    EXPECT_EQ(decl[2].offset, 20);

    auto retyped = decl;
    // Both types fill four bytes, so no other element has to move.
    retyped[2].type = gpu::DeclType::Color;
    EXPECT_EQ(mesh->UpdateSemantics(retyped), gpu::kOk);
    EXPECT_EQ(mesh->GetDeclaration()[2].type, gpu::DeclType::Color);
    auto outside = decl;
    outside[4].offset = 40; // a float2 at 40 ends past the 44-byte vertex
    EXPECT_EQ(mesh->UpdateSemantics(outside), gpu::kFail);
    // A refused declaration changes nothing: the earlier retyping is still in place.
    EXPECT_EQ(mesh->GetDeclaration()[2].type, gpu::DeclType::Color);
}

// The source's colour sits before the texture coordinates, so dropping it moves them from byte 40
// to 36 and shrinks the vertex from 48 bytes to 44. A clone must therefore place each element by
// its own offset; copying whole vertices would shift the coordinates.
TEST(XFileMesh, CloneToAnotherFormatKeepsSharedPartsAndFillsNewOnes)
{
    auto src = dx::Mesh::Create(1, 3, dx::kMeshManaged, kBlended | kDiffuse);
    ASSERT_TRUE(src);
    const dx::FvfLayout& l = src->Layout();
    for (uint32_t v = 0; v < 3; ++v) {
        uint8_t* p = src->VertexData() + v * l.stride;
        src->SetPosition(v, { float(v), 1, 2 });
        src->SetNormal(v, { 0, 1, 0 });
        const float weights[2] = { 0.25f, 0.5f };
        const uint8_t indices[4] = { 3, 1, 2, 0 };
        const uint32_t colour = 0x11223344u;
        const float uv[2] = { 0.5f, float(v) };
        std::memcpy(p + l.betaOffset, weights, 8);
        std::memcpy(p + l.betaOffset + 8, indices, 4);
        std::memcpy(p + l.diffuse, &colour, 4);
        std::memcpy(p + l.texcoord, uv, 8);
    }
    const uint16_t tri[3] = { 0, 1, 2 };
    std::memcpy(src->IndexData(), tri, sizeof tri);
    src->AttributeData()[0] = 5;
    // Sorts after the attribute is written, so that the table lists the face under 5 for the clone
    // to take over.
    src->SortFacesByAttribute();

    // The skinned path's re-format: the colour goes, everything else stays.
    auto clone = src->CloneMeshFVF(dx::kMeshManaged, kBlended);
    ASSERT_TRUE(clone);
    const dx::FvfLayout& c = clone->Layout();
    EXPECT_EQ(c.stride, 44u);
    for (uint32_t v = 0; v < 3; ++v) {
        const uint8_t* p = clone->VertexData() + v * c.stride;
        EXPECT_FLOAT_EQ(clone->Position(v).x, float(v));
        EXPECT_FLOAT_EQ(clone->Normal(v).y, 1.0f);
        float w[2];
        uint8_t idx[4];
        float uv[2];
        std::memcpy(w, p + c.betaOffset, 8);
        std::memcpy(idx, p + c.betaOffset + 8, 4);
        std::memcpy(uv, p + c.texcoord, 8);
        EXPECT_FLOAT_EQ(w[1], 0.5f);
        EXPECT_EQ(idx[0], 3);
        EXPECT_EQ(idx[2], 2);
        EXPECT_FLOAT_EQ(uv[1], float(v));
    }
    EXPECT_EQ(clone->GetAttributeTable().at(0).attribId, 5u);
    EXPECT_EQ(clone->IndexData()[2], 2);

    // Adding a colour gives white; a plain position mesh drops the rest.
    auto plain = dx::Mesh::Create(1, 3, dx::kMeshManaged, kXyz);
    auto coloured = plain->CloneMeshFVF(dx::kMeshManaged, kXyz | kDiffuse);
    uint32_t colour = 0;
    std::memcpy(&colour, coloured->VertexData() + coloured->Layout().diffuse, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(src->CloneMeshFVF(dx::kMeshManaged, kXyz)->GetNumBytesPerVertex(), 12u);
    EXPECT_FALSE(src->CloneMeshFVF(dx::kMeshManaged, kNormal));
}

TEST(XFileMesh, ComputedNormalsPointOutOfClockwiseFaces)
{
    // A tetrahedron-like corner: three faces around the origin, clockwise seen from outside.
    const std::string text = std::string(xfixture::kHeader) + R"(
Mesh Corner {
  4; 0;0;0;, 1;0;0;, 0;1;0;, 0;0;1;;
  3; 3;0,2,1;, 3;0,1,3;, 3;0,3,2;;
}
)";
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    EXPECT_EQ(dx::ComputeNormals(mesh.get()), gpu::kInvalidCall); // no room for normals
    auto withNormals = mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | kNormal);
    ASSERT_EQ(dx::ComputeNormals(withNormals.get()), gpu::kOk);
    // Face 0 (0, 2, 1) lies in z = 0 and faces -z; vertex 1 touches faces in z = 0 and y = 0.
    dx::Vec3 n1 = withNormals->Normal(1);
    // The two faces have the same area and the same angle at this vertex, so -z and -y count
    // equally and each part becomes -1 / sqrt(2).
    EXPECT_NEAR(n1.x, 0.0f, 1e-6f);
    EXPECT_NEAR(n1.y, -0.70710678f, 1e-6f);
    EXPECT_NEAR(n1.z, -0.70710678f, 1e-6f);
    dx::Vec3 n0 = withNormals->Normal(0);
    // All three faces meet here, looking towards -x, -y and -z, so each part is -1 / sqrt(3).
    EXPECT_NEAR(n0.x, -0.57735027f, 1e-6f);
    EXPECT_NEAR(n0.z, -0.57735027f, 1e-6f);
}

// Every face of a solid around the origin turns clockwise as seen from outside.
void ExpectOutwardFaces(const dx::Mesh& mesh)
{
    for (uint32_t f = 0; f < mesh.GetNumFaces(); ++f) {
        const uint16_t* i = mesh.IndexData() + f * 3;
        dx::Vec3 a = mesh.Position(i[0]), b = mesh.Position(i[1]), c = mesh.Position(i[2]);
        // The sum of the corners, three times the face's centre, serves as the outward direction,
        // which works only with the origin inside the solid. A failed ASSERT leaves just this
        // helper, so the caller's later checks still run.
        ASSERT_GT(dx::Vec3Dot(dx::Vec3Cross(b - a, c - a), a + b + c), 0.0f) << "face " << f;
    }
}

TEST(XFileMesh, SpheresAndBoxesForCollisionVolumes)
{
    auto sphere = dx::CreateSphere(2.0f, 24, 24);
    ASSERT_TRUE(sphere);
    // Two poles and 23 rings of 24 vertices. The faces are a cap of 24 triangles at each pole and
    // 22 bands of 48 between the rings: 48 + 1056 = 1104.
    EXPECT_EQ(sphere->GetNumVertices(), 2u + 24u * 23u);
    EXPECT_EQ(sphere->GetNumFaces(), 2u * 24u * 23u);
    EXPECT_EQ(sphere->GetNumBytesPerVertex(), 24u);
    for (uint32_t v = 0; v < sphere->GetNumVertices(); ++v)
        ASSERT_NEAR(dx::Vec3Length(sphere->Position(v)), 2.0f, 1e-5f);
    ExpectOutwardFaces(*sphere);
    dx::RayHit hit = dx::Intersect(*sphere, { 0, 0, -5 }, { 0, 0, 1 });
    ASSERT_TRUE(hit.hit);
    // Flat faces lie slightly inside the true sphere, hence the wide tolerance.
    EXPECT_NEAR(hit.nearest.dist, 3.0f, 0.02f);

    auto box = dx::CreateBox(4, 2, 6);
    ASSERT_TRUE(box);
    // Four for each of the six sides, so no vertex is shared between sides.
    EXPECT_EQ(box->GetNumVertices(), 24u);
    EXPECT_EQ(box->GetNumFaces(), 12u);
    ExpectOutwardFaces(*box);
    dx::Vec3 lo, hi;
    ASSERT_TRUE(dx::ComputeBoundingBox(
        box->VertexData(), box->GetNumVertices(), box->GetNumBytesPerVertex(), &lo, &hi));
    // The box is centred on the origin, so each bound is half the size along its axis.
    EXPECT_FLOAT_EQ(lo.x, -2);
    EXPECT_FLOAT_EQ(hi.y, 1);
    EXPECT_FLOAT_EQ(hi.z, 3);

    // Refused: a radius of 0, a division into only two, and a bounding box over no vertices.
    EXPECT_FALSE(dx::CreateSphere(0, 24, 24));
    EXPECT_FALSE(dx::CreateSphere(1, 2, 24));
    EXPECT_FALSE(dx::ComputeBoundingBox(box->VertexData(), 0, 24, &lo, &hi));
}

TEST(XFileMesh, AMeshWithoutVerticesLoadsEmptyAndAddsNoVertexToTheWholeFileMesh)
{
    struct Case {
        const char* label;
        const char* body;
        uint32_t vertices, faces;
        // Meshes in the file, and so also containers and default materials: an empty mesh adds no
        // vertex or face but still takes its place in both.
        int meshes;
    };
    const Case cases[] = {
        { "alone", "Frame R { Mesh M { 0;; 0;; } }\n", 0, 0, 1 },
        { "before a triangle",
            "Frame R { Mesh M { 0;; 0;; } Mesh T { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; } }\n", 3, 1, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = std::string(xfixture::kHeader) + c.body;
        std::shared_ptr<dx::Mesh> mesh;
        std::vector<dx::XMaterial> materials;
        ASSERT_EQ(dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials),
            gpu::kOk);
        EXPECT_EQ(mesh->GetNumVertices(), c.vertices);
        EXPECT_EQ(mesh->GetNumFaces(), c.faces);
        EXPECT_EQ(materials.size(), static_cast<size_t>(c.meshes)); // a grey one for each mesh
        xfixture::LoadedHierarchy hierarchy(text);
        EXPECT_EQ(hierarchy.result, gpu::kOk);
        EXPECT_EQ(hierarchy.allocator.containersCreated, c.meshes);
    }
}

TEST(XFileMesh, BoundingBoxOverPackedVertices)
{
    // Positions (-1, 0, -2) and (3, 4, 2) among 32-byte vertices.
    const std::string text = std::string(xfixture::kHeader)
        + "Mesh { 3; -1;0;-2;, 3;4;2;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;1;0;; 1; 3;0,0,0;; }"
          " MeshTextureCoords { 3; 0;0;, 0;0;, 0;0;; } }";
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    ASSERT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    dx::Vec3 lo, hi;
    // The stride makes the walk step over normals and texture coordinates. The third vertex lies
    // inside the box and must not change it.
    ASSERT_TRUE(dx::ComputeBoundingBox(
        mesh->VertexData(), mesh->GetNumVertices(), dx::FvfVertexSize(mesh->GetFVF()), &lo, &hi));
    EXPECT_FLOAT_EQ(lo.x, -1);
    EXPECT_FLOAT_EQ(lo.z, -2);
    EXPECT_FLOAT_EQ(hi.x, 3);
    EXPECT_FLOAT_EQ(hi.y, 4);
}

// A fan of 40 triangles round vertex 0, closed into a ring, listed every other triangle first:
// the 20 edges out of the centre that the first half opens stay open until the second half, more
// than a vertex's short list of open edges holds. Each triangle meets the one before it across
// its first edge and the one after it across its third; the rim meets none.
TEST(XFileMesh, AFanOfManyOpenEdgesRoundOneVertexMeetsItsNeighbours)
{
    constexpr uint32_t kFan = 40;
    std::vector<uint32_t> order;
    // The two loops give 0, 2, ..., 38 and then 1, 3, ..., 39.
    for (uint32_t k = 0; k < kFan; k += 2)
        order.push_back(k);
    for (uint32_t k = 1; k < kFan; k += 2)
        order.push_back(k);
    std::string text = std::string(xfixture::kHeader) + "Mesh Fan { " + std::to_string(kFan + 1) + ";";
    // The points lie on one line, so the faces have no area; faces must still be linked through
    // the vertices they share.
    for (uint32_t v = 0; v <= kFan; ++v)
        text += " " + std::to_string(v) + ";0;0;,";
    text += " " + std::to_string(kFan) + ";";
    // Triangle k is the centre, rim vertex 1 + k and the next one. The remainder sends triangle 39
    // back to rim vertex 1, which closes the ring.
    for (uint32_t k : order)
        text += " 3;0," + std::to_string(1 + k) + "," + std::to_string(1 + (k + 1) % kFan) + ";,";
    text += " }";
    dx::xfile::Document document;
    std::string error;
    ASSERT_TRUE(dx::xfile::ParseDocument(text.data(), text.size(), &document, &error)) << error;
    dx::BuiltMesh built;
    ASSERT_TRUE(dx::BuildMesh(document.frames.at(0).meshes.at(0), dx::kMeshManaged, &built, &error)) << error;
    ASSERT_EQ(built.adjacency.size(), kFan * 3);
    // Face 20 is triangle 1, for example, so faceOf[1] is 20.
    std::vector<uint32_t> faceOf(kFan); // the triangle of the ring -> its face in the file
    for (uint32_t f = 0; f < kFan; ++f)
        faceOf[order[f]] = f;
    for (uint32_t k = 0; k < kFan; ++k) {
        SCOPED_TRACE(k);
        const uint32_t f = faceOf[k];
        // Adding kFan - 1 rather than taking 1 away keeps the unsigned value from wrapping below
        // zero: for k = 0 it gives 39, the last triangle.
        EXPECT_EQ(built.adjacency[f * 3], faceOf[(k + kFan - 1) % kFan]);
        EXPECT_EQ(built.adjacency[f * 3 + 1], dx::kNoNeighbour);
        EXPECT_EQ(built.adjacency[f * 3 + 2], faceOf[(k + 1) % kFan]);
    }
}

// Three vertices and the triangle (0, 1, 2) over them: `fresh` times with normals of its own
// (3f, 3f + 1, 3f + 2: every corner past the first three adds a copy of its vertex), then
// `reused` times with the normals of the first ones again.
std::string SplitAtEveryCornerFile(int fresh, int reused)
{
    // `fresh` must be at least 1, as it is a divisor below.
    const int faces = fresh + reused;
    std::string text = std::string(xfixture::kHeader) + "Mesh Split { 3; 0;0;0;, 1;0;0;, 0;1;0;; "
        + std::to_string(faces) + ";";
    for (int f = 0; f < faces; ++f)
        text += " 3;0,1,2;,";
    text += " MeshNormals { " + std::to_string(fresh * 3) + ";";
    // The normals have one and the same value, so corners split on a normal's number, not on its
    // direction.
    for (int n = 0; n < fresh * 3; ++n)
        text += " 0;0;-1;,";
    text += " " + std::to_string(faces) + ";";
    for (int f = 0; f < faces; ++f) {
        // The remainder is taken before the product. With 21,845 fresh faces, face 21845 starts at
        // normal 0 again and face 21850 at 15, so their corners find vertices already made.
        const int first = f % fresh * 3;
        text += " 3;" + std::to_string(first) + "," + std::to_string(first + 1) + ","
            + std::to_string(first + 2) + ";,";
    }
    return text + " } }";
}

// A mesh of 65,536 vertices, one more than 16-bit indices reach, and one triangle.
std::string OneVertexPastSixteenBitsFile()
{
    std::string text = std::string(xfixture::kHeader) + "Mesh Wide { 65536;";
    for (int v = 0; v < 65536; ++v)
        text += " 0;0;0;,";
    return text + " 1; 3;0,1,2;; }";
}

TEST(XFileMesh, AVertexSplitPastSixteenBitIndicesIsRefusedAtThePolygonThatPassesThem)
{
    // Polygons count from 0: numbers 0 to 21844 use up 3 * 21,845 = 65,535 vertices, so number
    // 21845 is the first that cannot fit.
    const std::string passed
        = "mesh \"Split\": polygon 21845 splits its vertices past 65535, more than 16-bit indices reach";
    struct Case {
        const char* label;
        std::string text;
        std::string error; // empty for a mesh that builds, with 65,535 vertices
    };
    // The files with 21,846 and 30,000 polygons expect the same message, since the refusal names
    // the first polygon past the limit and not the final count. Corners that reuse a normal cost
    // no vertex. A file with too many vertices of its own gets a message about that number instead
    // of a polygon.
    const Case cases[] = {
        { "65,535 vertices", SplitAtEveryCornerFile(21845, 0), "" },
        { "65,535 vertices, then corners that reuse them", SplitAtEveryCornerFile(21845, 100), "" },
        { "one corner more", SplitAtEveryCornerFile(21846, 0), passed },
        { "many polygons more", SplitAtEveryCornerFile(30000, 0), passed },
        { "65,536 vertices in the file", OneVertexPastSixteenBitsFile(),
            "mesh \"Wide\" has 65536 vertices, more than 16-bit indices reach" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dx::xfile::Document document;
        std::string error;
        // The limit belongs to BuildMesh, so even the oversized files must parse.
        ASSERT_TRUE(dx::xfile::ParseDocument(c.text.data(), c.text.size(), &document, &error)) << error;
        dx::BuiltMesh built;
        const bool builds
            = dx::BuildMesh(document.frames.at(0).meshes.at(0), dx::kMeshManaged, &built, &error);
        // Compared after a successful build too, which must leave no message behind.
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(builds, c.error.empty());
        if (builds) {
            EXPECT_EQ(built.mesh->GetNumVertices(), 65535u);
        }
    }
}

} // namespace
