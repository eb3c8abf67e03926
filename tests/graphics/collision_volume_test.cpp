/*
 * Checks how box, sphere and segment volumes are created, placed in the world and entered in the
 * ordering table. Create registers a volume and is refused on a second call; a box takes its size
 * from its owner's mesh, a sphere from a radius. The world tests skip Create: they set the public
 * fields, call the update method and compare the resulting matrix, axes or points with values
 * worked out by hand. Destroying a volume takes it out of the table, which outlives the volumes.
 */
#include "graphics/camera.h"
#include "graphics/collision_volumes.h"
#include "graphics/matrix_helpers.h"
#include "graphics/mesh_object.h"
#include "graphics_fixture.h"
#include "platform/d3dx/mesh_shapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace graphicstest;

// The bounding box of a mesh's vertices.
void MeshBounds(const dx::Mesh* mesh, dx::Vec3* lo, dx::Vec3* hi)
{
    ASSERT_NE(mesh, nullptr);
    *lo = *hi = mesh->Position(0);
    // Vertex 0 has seeded both corners, so bounds that leave out the origin come out right too.
    for (uint32_t i = 1; i < mesh->GetNumVertices(); ++i) {
        const dx::Vec3 p = mesh->Position(i);
        *lo = { std::min(lo->x, p.x), std::min(lo->y, p.y), std::min(lo->z, p.z) };
        *hi = { std::max(hi->x, p.x), std::max(hi->y, p.y), std::max(hi->z, p.z) };
    }
}

// Compares x, y and z and ignores w; a test that cares about w checks it itself.
void ExpectNear(const dx::Vec4& got, const dx::Vec3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// An owner whose mesh spans (-1, 0, -2) to (3, 4, 2), in vertices that also carry normals and
// texture coordinates, so the fit must step by the format's stride.
class Volumes : public GraphicsFixture {
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        auto mesh = dx::Mesh::Create(2, 4, dx::kMeshManaged, gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfTex1);
        ASSERT_NE(mesh, nullptr);
        // The extremes are spread over three vertices: the first gives the lowest x and y, the
        // second the highest x and lowest z, the third the highest y and z. The fourth lies
        // inside, so a fit that misses one of the first three fails.
        const dx::Vec3 corners[4] = { { -1, 0, 0 }, { 3, 1, -2 }, { 0, 4, 2 }, { 2, 2, 1 } };
        for (uint32_t i = 0; i < 4; ++i) {
            mesh->SetPosition(i, corners[i]);
            // Far outside the range of the positions, so a fit that read a normal as a position
            // would give bounds near 100.
            mesh->SetNormal(i, { 100, -100, 100 });
        }
        owner.mesh = new MeshObject(std::move(mesh));
    }

    gpu::Device* device() { return gm().device; }
    cBase owner;
};

TEST_F(Volumes, BoxFitsItsOwnersMesh)
{
    cObb box;
    ASSERT_EQ(box.Create(device(), owner), gpu::kOk);
    // Half the span on each axis: (3 + 1) / 2, (4 - 0) / 2 and (2 + 2) / 2 are all 2.
    ExpectNear(box.box.halfExtents, { 2, 2, 2 });
    ExpectNear(box.box.minimum, { -1, 0, -2 });
    ExpectNear(box.box.maximum, { 3, 4, 2 });
    EXPECT_EQ(box.box.maximum.w, 1.0f);
    dx::Vec3 lo, hi;
    // The debug mesh is compared by size alone; this does not pin down where it is centred.
    MeshBounds(MeshObject::Of(box.mesh), &lo, &hi);
    ExpectNear({ hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 0 }, { 4, 4, 4 });
    EXPECT_EQ(box.drawListKind, 2);
    EXPECT_TRUE(GetOrderingTable().IsRegistered(&box));
    EXPECT_FLOAT_EQ(box.material.diffuse.a, 0.3f);
    EXPECT_FLOAT_EQ(box.material.emissive.r, 0.1f);
}

TEST_F(Volumes, SecondCreateFailsAndKeepsTheFirstMesh)
{
    cObb box;
    cSphere sphere;
    ASSERT_EQ(box.Create(device(), owner), gpu::kOk);
    ASSERT_EQ(sphere.Create(5.0f, device()), gpu::kOk);
    const gpu::RefCounted* boxMesh = box.mesh;
    const gpu::RefCounted* sphereMesh = sphere.mesh;
    // Its half extents would be 5, so the 2s checked below show that the refused call left the
    // box's fit alone as well as its mesh.
    cBase bigger;
    bigger.mesh = new MeshObject(dx::CreateBox(10, 10, 10));
    EXPECT_LT(box.Create(device(), bigger), 0);
    EXPECT_LT(sphere.Create(9.0f, device()), 0);
    EXPECT_EQ(box.mesh, boxMesh);
    EXPECT_EQ(sphere.mesh, sphereMesh);
    ExpectNear(box.box.halfExtents, { 2, 2, 2 });
    EXPECT_EQ(sphere.height, 5.0f);
}

// A Create that fails for want of a mesh still leaves the box registered. The retry with a good
// owner is then refused because of that registration, and the box stays without a mesh.
TEST_F(Volumes, BoxOfAnOwnerWithoutMeshFailsButStaysRegisteredOnce)
{
    cBase bare;
    cObb box;
    EXPECT_LT(box.Create(device(), bare), 0);
    EXPECT_EQ(box.mesh, nullptr);
    EXPECT_TRUE(GetOrderingTable().IsRegistered(&box));
    EXPECT_LT(box.Create(device(), owner), 0) << "registered already";
    EXPECT_EQ(box.mesh, nullptr);
}

TEST_F(Volumes, SphereHoldsItsRadiusAndMesh)
{
    cSphere sphere;
    ASSERT_EQ(sphere.Create(5.0f, device()), gpu::kOk);
    EXPECT_EQ(sphere.height, 5.0f);
    dx::Vec3 lo, hi;
    MeshBounds(MeshObject::Of(sphere.mesh), &lo, &hi);
    EXPECT_NEAR(hi.y, 5.0f, 1e-5f);
    EXPECT_NEAR(lo.y, -5.0f, 1e-5f);
    EXPECT_EQ(sphere.drawListKind, 2);

    // A zero radius is accepted and counts as created: the mesh stays null, yet a second call is
    // refused.
    cSphere point;
    EXPECT_EQ(point.Create(0.0f, device()), gpu::kOk) << "a volume without a debug mesh";
    EXPECT_EQ(point.mesh, nullptr);
    EXPECT_LT(point.Create(0.0f, device()), 0);
}

// The axes keep unit length even under scaling. The expected centre is the local point (1, 1, 1)
// put through the work matrix: the yaw takes it to (1, 1, -1) and the move to (11, 1, -1). In the
// last case the box's own centre is added with its z taken twice: 1 + 3 + 3 = 7.
TEST_F(Volumes, BoxWorldAxesAndCentre)
{
    const float quarter = 1.5707964f;
    const struct {
        const char* name;
        dx::Matrix work;
        dx::Vec4 centre;
        dx::Vec3 axisX, axisY, axisZ, worldCentre;
    } cases[] = {
        { "identity", dx::Matrix::Identity(), { 0, 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 },
            { 1, 1, 1 } },
        { "scaled", dx::MatrixScaling(2, 3, 4), { 0, 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 },
            { 2, 3, 4 } },
        { "yawed and moved", MakeRotationMatrix({ 0, quarter, 0, 1 }) * dx::MatrixTranslation(10, 0, 0),
            { 0, 0, 0, 1 }, { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 }, { 11, 1, -1 } },
        { "centre z counts twice", dx::Matrix::Identity(), { 1, 2, 3, 1 }, { 1, 0, 0 }, { 0, 1, 0 },
            { 0, 0, 1 }, { 2, 3, 7 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case keeps one case's state out of the next. UpdateWorld works here
        // without an earlier Create.
        cObb box;
        box.work2 = c.work;
        box.centre = c.centre;
        box.UpdateWorld();
        ExpectNear(box.worldAxisX, c.axisX);
        ExpectNear(box.worldAxisY, c.axisY);
        ExpectNear(box.worldAxisZ, c.axisZ);
        ExpectNear(box.worldCentre, c.worldCentre);
    }
}

// Offset first and scaling second gives -2 * 2 = -4 on y; the other order would leave -2.
TEST_F(Volumes, BoxOffsetMovesItBeforeTheWorkMatrix)
{
    cObb box;
    box.offset = { 0, -2, 0, 1 };
    box.work2 = dx::MatrixScaling(2, 2, 2);
    box.position = { 50, 50, 50, 1 }; // not used: the work matrix places the box
    box.UpdateWorld();
    ExpectNear({ box.world.m[3][0], box.world.m[3][1], box.world.m[3][2], 1 }, { 0, -4, 0 });
}

TEST_F(Volumes, SphereAndSegmentWorlds)
{
    const float quarter = 1.5707964f;
    cSphere sphere;
    sphere.centre = { 1, 2, 0, 1 };
    sphere.rotation = { 0, quarter, 0, 1 };
    sphere.position = { 10, 0, 0, 1 };
    GetCameras()[1].position = { 10, 0, -20, 1 };
    sphere.UpdateWorld();
    // The centre offset turns with the sphere's yaw: +x goes to -z.
    ExpectNear({ sphere.world.m[3][0], sphere.world.m[3][1], sphere.world.m[3][2], 1 }, { 10, 2, -1 });
    // Measured to camera 1 from the position, not from the offset centre: (10, 0, 0) to (10, 0,
    // -20) is 20, while from (10, 2, -1) it would be about 19.1.
    EXPECT_FLOAT_EQ(sphere.cameraDistance, 20.0f);

    cLay lay;
    lay.rotation = { 0, quarter, 0, 1 };
    lay.scale = { 1, 1, 2, 1 };
    lay.position = { 0, 5, 0, 1 };
    lay.UpdateWorldMatrix();
    // Turned first, then scaled along the world axes: the segment's tip turns onto -x and
    // keeps its length; a side point turns onto -z and doubles.
    const dx::Vec3 tip = dx::Vec3TransformCoord({ 0, 0, -40 }, lay.world);
    // Scaling before the turn would put the tip at x -80 and the side point at z -1.
    ExpectNear({ tip.x, tip.y, tip.z, 1 }, { -40, 5, 0 });
    const dx::Vec3 side = dx::Vec3TransformCoord({ 1, 0, 0 }, lay.world);
    ExpectNear({ side.x, side.y, side.z, 1 }, { 0, 5, -2 });
}

// A segment goes into list 0, where the box and the sphere use list 2; like them it refuses a
// second Create.
TEST_F(Volumes, SegmentRegistersInListZero)
{
    cLay lay;
    ASSERT_EQ(lay.Create(device()), gpu::kOk);
    EXPECT_LT(lay.Create(device()), 0);
    EXPECT_EQ(lay.drawListKind, 0);
    EXPECT_NE(lay.flags & kDrawnFlag, 0u);
    EXPECT_EQ(lay.material.diffuse.r, 255.0f);
}

TEST_F(Volumes, RegisteredVolumesDrawNothingAndLeaveWhenDestroyed)
{
    // Declared outside the block so that the addresses can still be looked up once the volumes are
    // destroyed.
    const cOt* gone[3] = {};
    {
        cSphere sphere;
        cObb box;
        cLay lay;
        sphere.Create(3.0f, device());
        box.Create(device(), owner);
        lay.Create(device());
        gone[0] = &sphere;
        gone[1] = &box;
        gone[2] = &lay;
        // Drops whatever was recorded up to here, so the log holds just what the table's Draw
        // adds.
        log().ClearLogs();
        GetOrderingTable().Draw(device());
        EXPECT_TRUE(log().draws.empty());
    }
    for (const cOt* v : gone)
        EXPECT_FALSE(GetOrderingTable().IsRegistered(v));
}

} // namespace
