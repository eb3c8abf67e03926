/*
 * Checks ray queries in two ways: against hits worked out by hand on simple shapes, and against a
 * plain test of each face on generated geometry. Meshes come from X text through the loader or
 * from corners written straight into a new mesh. Results of the tree and of IntersectEachFace are
 * compared bit for bit and in order, so no tolerance can hide a face that the tree skipped. The
 * last test moves vertices between two queries to show that the second sees the change.
 */
#include "platform/d3dx/ray_mesh.h"
#include "platform/d3dx/xfile_loader.h"
#include "xfile_test_fixtures.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

// The mesh of an X file's text, as the field loads a static one.
std::shared_ptr<dx::Mesh> MeshOf(const std::string& text)
{
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    // A GoogleTest ASSERT cannot be used in a function that returns a value, so a failed load is
    // recorded here and callers check the pointer themselves.
    EXPECT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    return mesh;
}

// Two parallel squares facing -z, at z = 0 and z = 4, each of two triangles, in one mesh.
std::shared_ptr<dx::Mesh> TwoWalls()
{
    // Faces 0 and 1 form the wall at z = 0, faces 2 and 3 the one at z = 4. Both walls are split
    // along the same diagonal, so a ray along z has the same barycentrics on either.
    const std::string text = std::string(xfixture::kHeader) + R"(
Mesh Walls {
  8;
  0;0;0;, 0;2;0;, 2;2;0;, 2;0;0;,
  0;0;4;, 0;2;4;, 2;2;4;, 2;0;4;;
  4;
  3;0,1,2;, 3;0,2,3;,
  3;4,5,6;, 3;4,6,7;;
  MeshNormals { 1; 0;0;-1;; 4; 3;0,0,0;, 3;0,0,0;, 3;0,0,0;, 3;0,0,0;; }
  MeshTextureCoords { 8; 0;0;, 0;0;, 0;0;, 0;0;, 0;0;, 0;0;, 0;0;, 0;0;; }
}
)";
    return MeshOf(text);
}

TEST(XFileRay, NearestFaceBarycentricsAndDistanceInDirectionLengths)
{
    std::shared_ptr<dx::Mesh> mesh = TwoWalls();
    ASSERT_TRUE(mesh);
    // Twelve bytes of position, twelve of normal and eight of texture coordinates.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    // The face, u, v and dist are compared only when a hit is expected; hits counts the faces met
    // along the whole ray.
    struct Case {
        const char* label;
        dx::Vec3 origin;
        dx::Vec3 direction;
        bool hit;
        uint32_t face;
        float u, v, dist;
        size_t hits;
    };
    // Distances count direction lengths: from z = -3 to the wall at 0 is 3 with (0, 0, 1) but 1.5
    // with (0, 0, 2), and from z = 10 to the wall at 4 with length 0.5 it is 12. Faces are hit
    // from either side, so rays along -z count too.
    const Case cases[] = {
        // Face 0 is (0,0,0) (0,2,0) (2,2,0): the point (0.5, 1.5) is 0.5 e1 + 0.25 e2.
        { "front, unit direction", { 0.5f, 1.5f, -3 }, { 0, 0, 1 }, true, 0, 0.5f, 0.25f, 3.0f, 2 },
        { "front, long direction", { 0.5f, 1.5f, -3 }, { 0, 0, 2 }, true, 0, 0.5f, 0.25f, 1.5f, 2 },
        { "second triangle", { 1.5f, 0.5f, -1 }, { 0, 0, 1 }, true, 1, 0.25f, 0.5f, 1.0f, 2 },
        { "from between, backwards through the first wall's back", { 0.5f, 1.5f, 2 }, { 0, 0, -1 }, true, 0,
            0.5f, 0.25f, 2.0f, 1 },
        { "from behind, nearest is the far wall first", { 0.5f, 1.5f, 10 }, { 0, 0, -0.5f }, true, 2, 0.5f,
            0.25f, 12.0f, 2 },
        { "pointing away", { 0.5f, 1.5f, -3 }, { 0, 0, -1 }, false, 0, 0, 0, 0, 0 },
        { "beside the walls", { 3, 1, -3 }, { 0, 0, 1 }, false, 0, 0, 0, 0, 0 },
        { "parallel", { 0.5f, 1, -3 }, { 1, 0, 0 }, false, 0, 0, 0, 0, 0 },
        { "zero direction", { 0.5f, 1, 0 }, { 0, 0, 0 }, false, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dx::RayHit r = dx::Intersect(*mesh, c.origin, c.direction);
        EXPECT_EQ(r.hit, c.hit);
        EXPECT_EQ(r.all.size(), c.hits);
        // With no hit on one side there is no nearest face to compare, and a mismatch is already
        // reported above.
        if (!c.hit || !r.hit)
            continue;
        EXPECT_EQ(r.nearest.faceIndex, c.face);
        EXPECT_NEAR(r.nearest.u, c.u, 1e-5f);
        EXPECT_NEAR(r.nearest.v, c.v, 1e-5f);
        EXPECT_NEAR(r.nearest.dist, c.dist, 1e-5f);
    }
}

// A mesh of the given corners, three to a face.
std::shared_ptr<dx::Mesh> Soup(const std::vector<dx::Vec3>& corners)
{
    // No corner is shared between faces, so moving the vertices of one face leaves its neighbours
    // alone. Indices are 16 bits wide, which limits this to 65536 corners; Terrain uses 12000 for
    // its 4000 faces.
    const auto faces = static_cast<uint32_t>(corners.size() / 3);
    auto mesh = dx::Mesh::Create(
        faces, faces * 3, dx::kMeshManaged, gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfTex1);
    for (uint32_t v = 0; v < faces * 3; ++v) {
        mesh->SetPosition(v, corners[v]);
        mesh->IndexData()[v] = static_cast<uint16_t>(v);
    }
    return mesh;
}

// Uneven ground of 2 x 40 x 40 faces over -200..200, then faces of every size in every
// direction, slivers and points among them.
std::shared_ptr<dx::Mesh> Terrain(std::mt19937& rng)
{
    std::uniform_real_distribution<float> height(-3, 3), place(-250, 250), reach(0.01f, 150), unit(-1, 1);
    std::vector<dx::Vec3> corners;
    constexpr int kQuads = 40;
    // One height per grid point, 41 x 41, so that neighbouring quads share their edges exactly and
    // the ground has no gaps.
    std::vector<float> heights((kQuads + 1) * (kQuads + 1));
    for (float& h : heights)
        h = height(rng);
    // Grid steps are 10 units: i = 0 gives x = -200 and i = 40 gives x = 200.
    auto at = [&](int i, int j) {
        return dx::Vec3 { -200.0f + 10.0f * i, heights[j * (kQuads + 1) + i], -200.0f + 10.0f * j };
    };
    for (int j = 0; j < kQuads; ++j)
        for (int i = 0; i < kQuads; ++i)
            corners.insert(corners.end(),
                { at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j) });
    for (int f = 0; f < 800; ++f) {
        // Braces make the draws happen from left to right, so a given seed always places the
        // corners in the same order.
        const dx::Vec3 a { place(rng), place(rng) * 0.2f, place(rng) };
        const float r = reach(rng);
        dx::Vec3 b { a.x + unit(rng) * r, a.y + unit(rng) * r, a.z + unit(rng) * r };
        dx::Vec3 c { a.x + unit(rng) * r, a.y + unit(rng) * r, a.z + unit(rng) * r };
        // Two equal corners leave a face without area. Face 0 meets both conditions and ends up as
        // a point, because the second test overwrites the first.
        if (f % 50 == 0)
            c = b; // a sliver
        if (f % 97 == 0)
            b = c = a; // a point
        corners.insert(corners.end(), { a, b, c });
    }
    return Soup(corners);
}

// Stricter than ==, which treats 0 and -0 as equal, and it lets a NaN match an identical NaN.
bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool Same(const dx::IntersectInfo& a, const dx::IntersectInfo& b)
{
    return a.faceIndex == b.faceIndex && SameBits(a.u, b.u) && SameBits(a.v, b.v) && SameBits(a.dist, b.dist);
}

// The same hit flag and the same hits, bit for bit.
bool Same(const dx::RayHit& a, const dx::RayHit& b)
{
    // The nearest hit is compared only when there is one; its fields are not part of the result on
    // a miss.
    if (a.hit != b.hit || a.all.size() != b.all.size() || (a.hit && !Same(a.nearest, b.nearest)))
        return false;
    // Compares by position, so the same hits in a different order count as a difference.
    for (std::size_t i = 0; i < a.all.size(); ++i)
        if (!Same(a.all[i], b.all[i]))
            return false;
    return true;
}

// Uses IntersectEachFace as the reference for both a tree built here and the mesh's own Intersect.
TEST(XFileRay, TheTreeFindsExactlyWhatEveryFaceFinds)
{
    std::mt19937 rng(20240611u);
    const std::shared_ptr<const dx::Mesh> mesh = Terrain(rng);
    const dx::RayMeshTree tree(*mesh);
    // Guards the comparison itself: a tree of only a few nodes would test nearly every face and
    // prove little.
    EXPECT_GT(tree.NodeCount(), 100u);
    std::uniform_real_distribution<float> place(-300, 300), unit(-1, 1);
    std::uniform_int_distribution<uint32_t> anyFace(0, mesh->GetNumFaces() - 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    int rays = 0, hits = 0, differences = 0;
    auto check = [&](const dx::Vec3& o, const dx::Vec3& d) {
        const dx::RayHit each = dx::IntersectEachFace(*mesh, o, d);
        ++rays;
        hits += each.hit;
        if (Same(tree.Intersect(o, d), each) && Same(dx::Intersect(*mesh, o, d), each))
            return;
        // Prints the first five differing rays only, while the total goes on counting for the
        // check at the end.
        if (++differences <= 5)
            ADD_FAILURE() << "(" << o.x << ", " << o.y << ", " << o.z << ") along (" << d.x << ", " << d.y
                          << ", " << d.z << ")";
    };
    for (int i = 0; i < 500; ++i) {
        const dx::Vec3 o { place(rng), place(rng) * 0.1f, place(rng) };
        // Anywhere; straight down and along the ground as the field casts them; at a corner,
        // an edge or the middle of a face; nearly along a face's plane.
        check(o, { unit(rng), unit(rng), unit(rng) });
        check(o, { 0, -1, 0 });
        check(o, { unit(rng), 0, unit(rng) });
        const uint16_t* idx = mesh->IndexData();
        const uint32_t f = anyFace(rng);
        const dx::Vec3 a = mesh->Position(idx[f * 3]), b = mesh->Position(idx[f * 3 + 1]),
                       c = mesh->Position(idx[f * 3 + 2]);
        // The direction is the whole way to the target and is not normalised, so the corner, edge
        // middle and centre lie one direction length away. On corners and edges rounding decides
        // which faces are hit, and both searches must decide alike.
        check(o, a - o);
        check(o, (a + b) * 0.5f - o);
        check(o, (a + b + c) * (1.0f / 3) - o);
        // Starts on the middle of edge ab and runs parallel to edge ac, lifted by a tiny y, so the
        // ray is almost in the face's plane.
        check(a + (b - a) * 0.5f, c - a + dx::Vec3 { 0, 1e-7f, 0 });
        // Starts three edge lengths before a on the line through a and c, with a step of a
        // thousandth of that edge: a lies 3000 direction lengths away and c 4000.
        check(a - (c - a) * 3.0f, (c - a) * 1e-3f);
    }
    // Zero, NaN, infinite, tiny and huge directions. Products of two such components can vanish or
    // overflow in a float, and comparisons with NaN are false, so box and face tests could easily
    // disagree here.
    for (const dx::Vec3& d : { dx::Vec3 { 0, 0, 0 }, dx::Vec3 { nan, 0, 1 }, dx::Vec3 { 0, inf, 0 },
             dx::Vec3 { 1e-30f, -1e-30f, 0 }, dx::Vec3 { 1e30f, -1e30f, 1 } })
        check({ 1, 5, 1 }, d);
    check({ nan, 0, 0 }, { 0, -1, 0 });
    check({ 1e20f, 0, 0 }, { -1, 0, 0 });
    EXPECT_EQ(differences, 0) << "of " << rays << " rays";
    // Agreement on misses alone would show little, so more than a third of the rays must hit
    // something.
    EXPECT_GT(hits, rays / 3);
}

// A stage of 199 triangles, triangle k in the plane x = 2^(k - 72) over 0 <= y, z <= 1: each
// split of the ray tree cuts the farthest face off, so the tree would be as deep as the faces.
std::string StepsStage()
{
    // The exponents run from -72 to 126, all within a float's normal range, and even twice the
    // largest x is still finite.
    constexpr int kSteps = 199;
    std::string text = std::string(xfixture::kHeader) + "Frame Stage {\n  Mesh Steps {\n    "
        + std::to_string(kSteps * 3) + ";\n";
    for (int k = 0; k < kSteps; ++k) {
        // to_chars writes no terminator, so one byte is held back for it. It gives the shortest
        // text that converts back to the same float, which keeps each x an exact power of two.
        char x[32];
        *std::to_chars(x, x + sizeof x - 1, std::ldexp(1.0f, k - 72)).ptr = '\0';
        text += "    " + std::string(x) + ";0;0;, " + x + ";1;0;, " + x + ";0;1;"
            + (k + 1 < kSteps ? ",\n" : ";\n");
    }
    text += "    " + std::to_string(kSteps) + ";\n";
    // Triangle k uses vertices 3k to 3k + 2, so its face index is k. The last entry ends in ';;'
    // to close the list.
    for (int k = 0; k < kSteps; ++k)
        text += "    3;" + std::to_string(3 * k) + "," + std::to_string(3 * k + 1) + ","
            + std::to_string(3 * k + 2) + (k + 1 < kSteps ? ";,\n" : ";;\n");
    return text + "  }\n}\n";
}

TEST(XFileRay, AStageOfFacesCutOffOneBySplitIsSearchedToItsLastFace)
{
    const std::shared_ptr<dx::Mesh> mesh = MeshOf(StepsStage());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetNumFaces(), 199u);
    struct Case {
        const char* label;
        dx::Vec3 origin;
        dx::Vec3 direction;
        size_t hits;
        uint32_t face;
        float dist;
    };
    const float last = std::ldexp(1.0f, 126);
    // At y = z = 0.25 a ray along x passes inside every triangle. From 2^127 going back, the first
    // face met is 198 at 2^126, a distance of 2^126. The ray down the smallest face's plane is
    // parallel to all the faces, so it hits none.
    const Case cases[] = {
        { "through every face from the smallest", { 0, 0.25f, 0.25f }, { 1, 0, 0 }, 199, 0,
            std::ldexp(1.0f, -72) },
        { "through every face from the largest", { 2 * last, 0.25f, 0.25f }, { -1, 0, 0 }, 199, 198, last },
        { "down the smallest face's plane, by every box", { std::ldexp(1.0f, -72), 2, 0.25f }, { 0, -1, 0 },
            0, 0, 0 },
        { "beside every face", { 0, 2, 0.25f }, { 1, 0, 0 }, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const dx::RayHit r = dx::Intersect(*mesh, c.origin, c.direction);
        EXPECT_TRUE(Same(r, dx::IntersectEachFace(*mesh, c.origin, c.direction)));
        EXPECT_EQ(r.all.size(), c.hits);
        if (c.hits == 0 || !r.hit)
            continue;
        EXPECT_EQ(r.nearest.faceIndex, c.face);
        // Compared exactly: a tolerance such as 1e-5 would accept 0 in place of 2^-72.
        EXPECT_EQ(r.nearest.dist, c.dist);
    }
}

TEST(XFileRay, ChangingAMeshDropsItsTree)
{
    std::mt19937 rng(7);
    std::shared_ptr<dx::Mesh> mesh = Terrain(rng);
    const dx::Vec3 down { 0, -1, 0 };
    const dx::RayHit before = dx::Intersect(*mesh, { 5, 50, 5 }, down);
    ASSERT_TRUE(before.hit);
    const uint32_t face = before.nearest.faceIndex;
    const uint16_t* idx = mesh->IndexData();
    // Sinks only the face that was hit. It stays under the ray, so the second query still finds
    // something, but farther down; an answer from the old positions would repeat the first
    // distance.
    for (int k = 0; k < 3; ++k) {
        dx::Vec3 p = mesh->Position(idx[face * 3 + k]);
        p.y -= 1000;
        mesh->SetPosition(idx[face * 3 + k], p);
    }
    const dx::RayHit after = dx::Intersect(*mesh, { 5, 50, 5 }, down);
    // The distance check alone would accept a wrong face that happens to lie lower; this one
    // requires the exact result for the moved mesh.
    EXPECT_TRUE(Same(after, dx::IntersectEachFace(*mesh, { 5, 50, 5 }, down)));
    ASSERT_TRUE(after.hit);
    EXPECT_GT(after.nearest.dist, before.nearest.dist);
}

} // namespace
