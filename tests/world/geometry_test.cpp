#include "graphics/mesh_object.h"
#include "platform/d3dx/mesh_shapes.h"
#include "world/geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A created sphere of that radius whose reference point (1, 1, 1 of its local space) is `at`
// when unrotated.
std::unique_ptr<cSphere> SphereAt(float radius, const dx::Vec4& at, float yaw = 0.0f)
{
    auto s = std::make_unique<cSphere>();
    s->Create(radius, nullptr);
    s->position = { at.x - 1, at.y - 1, at.z - 1, 1 };
    s->rotation.y = yaw;
    s->UpdateWorld();
    return s;
}

TEST(Geometry, SpheresOverlapByTheirDepthAlongTheLineBetweenReferencePoints)
{
    auto a = SphereAt(3, { 4, 0, 0, 1 });
    auto b = SphereAt(2, { 0, 0, 0, 1 });
    float depth = 0;
    dx::Vec4 direction;
    ASSERT_TRUE(IntersectSpheres(*a, *b, &depth, &direction));
    EXPECT_FLOAT_EQ(depth, 1.0f);
    EXPECT_FLOAT_EQ(direction.x, 1.0f);
    EXPECT_FLOAT_EQ(direction.y, 0.0f);
    EXPECT_FLOAT_EQ(direction.w, 1.0f);
    // Touching counts, with depth 0.
    auto touching = SphereAt(2, { 5, 0, 0, 1 });
    auto other = SphereAt(3, { 0, 0, 0, 1 });
    EXPECT_TRUE(IntersectSpheres(*touching, *other, &depth, &direction));
    EXPECT_FLOAT_EQ(depth, 0.0f);
    auto far = SphereAt(1, { 10, 0, 0, 1 });
    EXPECT_FALSE(IntersectSpheres(*far, *b, &depth, &direction));
    EXPECT_FLOAT_EQ(depth, -7.0f);
}

TEST(Geometry, SphereTestsMeasureFromTheRotatedReferencePoint)
{
    // Same position, yaws 0 and pi: (1, 1, 1) and (-1, 1, -1) apart by 2 sqrt 2.
    auto a = SphereAt(2, { 1, 1, 1, 1 }, 0.0f);
    auto b = SphereAt(2, { 1, 1, 1, 1 }, kPi);
    float depth = 0;
    EXPECT_TRUE(IntersectSpheres(*a, *b, &depth, nullptr));
    EXPECT_NEAR(depth, 4.0f - 2.0f * std::sqrt(2.0f), 1e-5);
}

TEST(Geometry, VolumesNeverCreatedHitNothingAndLeaveTheOutputs)
{
    cSphere unmade;
    auto made = SphereAt(5, { 0, 0, 0, 1 });
    float depth = 123;
    dx::Vec4 direction { 7, 7, 7, 7 };
    EXPECT_FALSE(IntersectSpheres(unmade, *made, &depth, &direction));
    EXPECT_FALSE(IntersectSpheres(*made, unmade, &depth, &direction));
    EXPECT_FLOAT_EQ(depth, 123);
    EXPECT_FLOAT_EQ(direction.x, 7);
    float t = 5;
    EXPECT_FALSE(IntersectSegmentSphere(unmade, nullptr, &t, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }));
    cObb box;
    EXPECT_FALSE(IntersectObbSphere(box, *made, &direction));
}

// A 4 x 4 x 4 box fitted to its owner's mesh; with an identity work matrix its world centre is
// the reference point (1, 1, 1).
class ObbGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.mesh = new MeshObject(dx::CreateBox(4, 4, 4));
        ASSERT_EQ(box.Create(nullptr, owner), gpu::kOk);
        box.UpdateWorld();
    }
    cBase owner;
    cObb box;
};

TEST_F(ObbGeometry, DistanceIsZeroInsideAndOnFacesThenEuclideanOutside)
{
    struct Case {
        dx::Vec4 point;
        float distance;
    } cases[] = {
        { { 1, 1, 1, 1 }, 0 }, { { 3, 1, 1, 1 }, 0 }, // on a face
        { { 5, 1, 1, 1 }, 2 }, { { 1, -3, 1, 1 }, 2 }, { { 4, 4, 4, 1 }, std::sqrt(3.0f) }, // beyond a corner
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DistancePointObb(box, c.point), c.distance) << c.point.x << " " << c.point.y;
    // An axis without extent adds nothing.
    box.box.halfExtents.y = 0;
    EXPECT_FLOAT_EQ(DistancePointObb(box, { 1, 50, 1, 1 }), 0.0f);
}

TEST_F(ObbGeometry, ASphereHitsWhenItsRadiusReachesTheBox)
{
    dx::Vec4 direction;
    auto reaching = SphereAt(2, { 5, 1, 1, 1 });
    ASSERT_TRUE(IntersectObbSphere(box, *reaching, &direction));
    EXPECT_FLOAT_EQ(direction.x, 1);
    EXPECT_FLOAT_EQ(direction.z, 0);
    auto short_ = SphereAt(1.9f, { 5, 1, 1, 1 });
    EXPECT_FALSE(IntersectObbSphere(box, *short_, &direction));
}

TEST(Geometry, SegmentsFindTheNearerCrossingAlongTheFacing)
{
    auto sphere = SphereAt(2, { 0, 0, -10, 1 });
    float t = 0;
    dx::Vec4 point;
    ASSERT_TRUE(IntersectSegmentSphere(*sphere, &point, &t, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }));
    EXPECT_FLOAT_EQ(t, 8);
    EXPECT_FLOAT_EQ(point.z, -8);
    // From inside the sphere the crossing lies behind the origin.
    ASSERT_TRUE(IntersectSegmentSphere(*sphere, nullptr, &t, { 0, 0, -10, 1 }, { 0, 0, 0, 1 }));
    EXPECT_FLOAT_EQ(t, -2);
    // A line that passes by misses; so does one facing the other way past the sphere's side.
    EXPECT_FALSE(IntersectSegmentSphere(*sphere, nullptr, &t, { 5, 0, 0, 1 }, { 0, 0, 0, 1 }));
    // Facing away, the crossing is behind: still a hit, with negative t.
    ASSERT_TRUE(IntersectSegmentSphere(*sphere, nullptr, &t, { 0, 0, 0, 1 }, { 0, kPi, 0, 1 }));
    EXPECT_NEAR(t, -12, 1e-4);
}

TEST(Geometry, AnglesTowardNamedPoints)
{
    struct Case {
        dx::Vec4 to;
        float pitch;
        float yaw;
    } cases[] = {
        { { 0, 0, -10, 1 }, 0, 0 },
        { { 10, 0, 0, 1 }, 0, -kPi / 2 },
        { { -10, 0, 0, 1 }, 0, kPi / 2 },
        { { 0, 10, -10, 1 }, kPi / 4, 0 },
        { { 0, -10, -10, 1 }, -kPi / 4, 0 },
        // Straight above: no heading to take.
        { { 0, 10, 0, 1 }, kPi / 2, 0 },
        // The same point.
        { { 0, 0, 0, 1 }, 0, 0 },
    };
    for (const Case& c : cases) {
        const dx::Vec4 r = AnglesToward({ 0, 0, 0, 1 }, c.to);
        EXPECT_NEAR(r.x, c.pitch, 1e-6) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_NEAR(r.y, c.yaw, 1e-6) << c.to.x << " " << c.to.y << " " << c.to.z;
        EXPECT_EQ(r.z, 0.0f);
        EXPECT_EQ(r.w, 1.0f);
    }
}

TEST(Geometry, TheForwardOfTheAnglesTowardAPointPointsAtIt)
{
    const dx::Vec4 from { 3, -2, 7, 1 };
    for (const dx::Vec4& to : { dx::Vec4 { 20, 5, -9, 1 }, dx::Vec4 { -40, 30, 12, 1 },
             dx::Vec4 { 3.5f, -60, 7, 1 }, dx::Vec4 { -1, -2, 100, 1 } }) {
        const dx::Vec4 f = GetForwardVector(AnglesToward(from, to), 1.0f);
        const dx::Vec3 d = dx::Vec3Normalize({ to.x - from.x, to.y - from.y, to.z - from.z });
        EXPECT_NEAR(f.x, d.x, 1e-5);
        EXPECT_NEAR(f.y, d.y, 1e-5);
        EXPECT_NEAR(f.z, d.z, 1e-5);
        EXPECT_FLOAT_EQ(f.w, 1.0f);
    }
    const dx::Vec4 scaled = GetForwardVector({ 0, 0, 0, 1 }, 7.5f);
    EXPECT_FLOAT_EQ(scaled.z, -7.5f);
    EXPECT_FLOAT_EQ(scaled.w, 7.5f);
}

TEST(Geometry, FacingAngleTowardBringsAYawIntoRange)
{
    const dx::Vec4 p { 12, 0, -30, 1 };
    EXPECT_NEAR(FacingAngleToward(kPi / 2, p), kPi / 2, 1e-5);
    EXPECT_NEAR(FacingAngleToward(3 * kPi / 2, p), -kPi / 2, 1e-5);
    EXPECT_NEAR(FacingAngleToward(-5 * kPi / 2, p), -kPi / 2, 1e-5);
}

TEST(Geometry, WrapAngleEndsOnEveryValue)
{
    EXPECT_EQ(WrapAngle(0.5f), 0.5f);
    // Pi itself comes back as pi: subtracting 2 pi gives -pi, which the second loop turns back.
    EXPECT_EQ(WrapAngle(kPi), kPi);
    EXPECT_NEAR(WrapAngle(190.0f * kPi / 180.0f), -170.0f * kPi / 180.0f, 1e-6);
    EXPECT_NEAR(WrapAngle(0.3f + 10 * kTwoPi), 0.3f, 1e-5);
    EXPECT_NEAR(WrapAngle(-0.3f - 10 * kTwoPi), -0.3f, 1e-5);
    for (float bad : { kNaN, kInf, -kInf })
        EXPECT_EQ(WrapAngle(bad), 0.0f) << bad;
    // Beyond 64 pi whole turns of 2 pi (as a float) come off first.
    for (float huge : { 1e30f, -1e30f, 3e8f, 1e5f, 64.5f * kPi }) {
        const float w = WrapAngle(huge);
        EXPECT_LE(std::fabs(w), kPi) << huge;
        EXPECT_NEAR(std::cos(w), std::cos(std::fmod(double(huge), double(kTwoPi))), 1e-4) << huge;
    }
    const dx::Vec4 n = NormalizeAngles({ 1e30f, kNaN, 4.0f, 0 });
    EXPECT_LE(std::fabs(n.x), kPi);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_NEAR(n.z, 4.0f - kTwoPi, 1e-6);
    EXPECT_EQ(n.w, 1.0f);
}

// A mesh of the given triangles in a vertex format.
std::shared_ptr<dx::Mesh> Triangles(const std::vector<dx::Vec3>& corners, uint32_t fvf)
{
    const uint32_t faces = static_cast<uint32_t>(corners.size() / 3);
    auto mesh = dx::Mesh::Create(faces, faces * 3, dx::kMeshManaged, fvf);
    for (uint32_t i = 0; i < faces * 3; ++i) {
        mesh->SetPosition(i, corners[i]);
        mesh->IndexData()[i] = static_cast<uint16_t>(i);
    }
    return mesh;
}

// A 20 x 20 floor at y = 0, its faces turning clockwise seen from above, and a lower one at
// y = -3; a wall across z = -5.
std::vector<dx::Vec3> FloorsAndWall()
{
    return {
        { -10, 0, -10 }, { -10, 0, 10 }, { 10, 0, 10 }, // floor
        { -10, 0, -10 }, { 10, 0, 10 }, { 10, 0, -10 }, { -10, -3, -10 }, { -10, -3, 10 },
        { 10, -3, 10 }, // lower floor
        { -3, 0, -5 }, { 3, 6, -5 }, { -3, 6, -5 }, // wall, facing +z
    };
}

constexpr uint32_t kFvf32 = gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfTex1;

class RayMesh : public ::testing::Test {
protected:
    void Use(uint32_t fvf)
    {
        gpu::SafeRelease(map.mesh);
        map.mesh = new MeshObject(Triangles(FloorsAndWall(), fvf));
    }
    void SetUp() override
    {
        Use(kFvf32);
        map.position = { 100, 0, 0, 1 };
        map.world = dx::MatrixTranslation(100, 0, 0);
    }
    cBase map;
    cPlane plane;
};

TEST_F(RayMesh, TheNearestFaceGivesItsDistanceNormalAndWorldCorner)
{
    float d = 0;
    ASSERT_TRUE(IntersectRayMesh(plane, { 101, 5, 2, 1 }, { 0, -1, 0, 1 }, { 0, 0, 0, 1 }, map, &d));
    EXPECT_FLOAT_EQ(d, 5);
    EXPECT_FLOAT_EQ(plane.normal.y, 1);
    EXPECT_FLOAT_EQ(plane.normal.w, 1);
    // Corner A of the face, carried by the map's world matrix.
    EXPECT_FLOAT_EQ(plane.point.x, 90);
    EXPECT_FLOAT_EQ(plane.point.z, -10);
    // The distance counts lengths of the direction.
    ASSERT_TRUE(IntersectRayMesh(plane, { 101, 5, 2, 1 }, { 0, -2, 0, 1 }, { 0, 0, 0, 1 }, map, &d));
    EXPECT_FLOAT_EQ(d, 2.5f);
}

TEST_F(RayMesh, TheRayIsTurnedByItsRotationButTheMapIsNot)
{
    float d = 0;
    // Straight ahead (-z) from the map's origin: the wall at z = -5.
    map.rotation.y = kPi / 2;
    ASSERT_TRUE(IntersectRayMesh(plane, { 100, 4, 0, 1 }, { 0, 0, -1, 1 }, { 0, 0, 0, 1 }, map, &d));
    EXPECT_FLOAT_EQ(d, 5);
    EXPECT_NEAR(plane.normal.z, 1, 1e-6);
    // Turned half round, the same ray looks away from the wall.
    EXPECT_FALSE(IntersectRayMesh(plane, { 100, 4, 0, 1 }, { 0, 0, -1, 1 }, { 0, kPi, 0, 1 }, map, &d));
    EXPECT_FLOAT_EQ(plane.normal.z, 0);
}

TEST_F(RayMesh, OtherVertexFormatsGiveAZeroNormalAndBadRaysNoHit)
{
    Use(gpu::kFvfXyz);
    float d = 0;
    ASSERT_TRUE(IntersectRayMesh(plane, { 101, 5, 2, 1 }, { 0, -1, 0, 1 }, { 0, 0, 0, 1 }, map, &d));
    EXPECT_FLOAT_EQ(d, 5);
    EXPECT_FLOAT_EQ(plane.normal.x, 0);
    EXPECT_FLOAT_EQ(plane.normal.y, 0);
    EXPECT_FLOAT_EQ(plane.normal.z, 0);
    EXPECT_FLOAT_EQ(plane.point.x, 90); // vertex 0
    Use(kFvf32);
    EXPECT_FALSE(IntersectRayMesh(plane, { 101, 5, 2, 1 }, { kNaN, -1, 0, 1 }, { 0, 0, 0, 1 }, map, &d));
    EXPECT_FALSE(IntersectRayMesh(plane, { 101, 5, 2, 1 }, { 0, -1, 0, 1 }, { 0, kNaN, 0, 1 }, map, &d));
    cBase bare;
    EXPECT_FALSE(IntersectRayMesh(plane, { 0, 5, 0, 1 }, { 0, -1, 0, 1 }, { 0, 0, 0, 1 }, bare, &d));
}

} // namespace
