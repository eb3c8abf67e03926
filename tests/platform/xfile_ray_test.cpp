#include "platform/d3dx/ray_mesh.h"
#include "platform/d3dx/xfile_loader.h"
#include "xfile_test_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Two parallel squares facing -z, at z = 0 and z = 4, each of two triangles, in one mesh.
std::shared_ptr<dx::Mesh> TwoWalls()
{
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
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    EXPECT_EQ(
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials), gpu::kOk);
    return mesh;
}

TEST(XFileRay, NearestFaceBarycentricsAndDistanceInDirectionLengths)
{
    std::shared_ptr<dx::Mesh> mesh = TwoWalls();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    struct Case {
        const char* label;
        dx::Vec3 origin;
        dx::Vec3 direction;
        bool hit;
        uint32_t face;
        float u, v, dist;
        size_t hits;
    };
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
        if (!c.hit || !r.hit)
            continue;
        EXPECT_EQ(r.nearest.faceIndex, c.face);
        EXPECT_NEAR(r.nearest.u, c.u, 1e-5f);
        EXPECT_NEAR(r.nearest.v, c.v, 1e-5f);
        EXPECT_NEAR(r.nearest.dist, c.dist, 1e-5f);
    }
}

} // namespace
