/*
 * Tests rays, spheres and boxes against one another and converts between directions and pitch-yaw
 * angles. The sphere and box tests reduce their volumes to a world-space distance and compare it
 * with a radius or a sum of radii; the ones that take a whole sphere refuse unregistered volumes
 * before reading them. Rotations become directions through the same yaw-pitch-roll matrix, and
 * AnglesToward goes the other way. Nothing is kept between calls, and output pointers may be null
 * when the caller does not need the value.
 */
#include "world/geometry.h"

#include "graphics/matrix_helpers.h"
#include "graphics/mesh_object.h"
#include "platform/d3dx/ray_mesh.h"

#include <cmath>

namespace {

// Beyond this the loops of WrapAngle would take long (and past about 1e8 forever, once
// subtracting 2 pi no longer changes the value).
constexpr float kWrapLoopLimit = 64.0f * kPi;

// The vertex formats whose faces give a normal to the ray test.
constexpr uint32_t kFvfPositionNormalTexture = gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfTex1;
constexpr uint32_t kFvfPositionNormalDiffuseTexture
    = gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfDiffuse | gpu::kFvfTex1;

dx::Vec3 Xyz(const dx::Vec4& v)
{
    return { v.x, v.y, v.z };
}

// Directions get w 1 here as well as points, so a zero normal comes out as (0, 0, 0, 1), the same
// as cPlane's default.
dx::Vec4 Point(const dx::Vec3& v)
{
    return { v.x, v.y, v.z, 1.0f };
}

bool Finite(const dx::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Registered(const cCollisionVolume& volume)
{
    return volume.registration != nullptr;
}

dx::Vec3 Forward(const dx::Vec4& rotation)
{
    return dx::Vec3TransformCoord({ 0, 0, -1 }, MakeRotationMatrix(rotation));
}

// The three corners of a face in index order. Formats without a normal read vertex 0 three
// times, which gives a zero normal. False for a face or vertex the mesh does not have.
bool FaceCorners(const dx::Mesh& mesh, uint32_t face, dx::Vec3 corners[3])
{
    const uint32_t fvf = mesh.GetFVF();
    // The match is exact: a format with one more element already falls back to vertex 0.
    const bool withNormal = fvf == kFvfPositionNormalTexture || fvf == kFvfPositionNormalDiffuseTexture;
    if (face >= mesh.GetNumFaces() || mesh.GetNumVertices() == 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        const uint32_t vertex = withNormal ? mesh.IndexData()[face * 3 + k] : 0;
        if (vertex >= mesh.GetNumVertices())
            return false;
        corners[k] = mesh.Position(vertex);
    }
    return true;
}

} // namespace

bool IntersectRayMesh(cPlane& plane, const dx::Vec4& origin, const dx::Vec4& direction,
    const dx::Vec4& rotation, const cBase& target, float* distance)
{
    const dx::Vec3 turned = dx::Vec3TransformCoord(Xyz(direction), MakeRotationMatrix(rotation));
    // Moving the origin instead of the mesh keeps the mesh in its own coordinates: a ray from x =
    // 12 at a target at x = 10 is tested from x = 2.
    const dx::Vec3 from { origin.x - target.position.x, origin.y - target.position.y,
        origin.z - target.position.z };
    const dx::Mesh* mesh = MeshObject::Of(target.mesh);
    if (!mesh)
        return false;
    // A ray that is not a number anywhere finds nothing.
    const dx::RayHit hit
        = Finite(from) && Finite(turned) ? dx::Intersect(*mesh, from, turned) : dx::RayHit {};
    // Left as it was on a miss, so a caller can keep a running value in it. The direction is not
    // normalized: a distance of 3 along (0, 0, -2) means 6 units.
    if (distance && hit.hit)
        *distance = hit.nearest.dist;
    plane = cPlane {};
    dx::Vec3 c[3];
    if (hit.hit && FaceCorners(*mesh, hit.nearest.faceIndex, c)) {
        // The normal stays in the mesh's own axes, matching the unrotated test, while the point
        // below goes through the full world matrix.
        plane.normal = Point(dx::Vec3Normalize(dx::Vec3Cross(c[1] - c[0], c[2] - c[0])));
        plane.point = Point(dx::Vec3TransformCoord(c[0], target.world));
    }
    return hit.hit;
}

// This differs from the matrix's translation: a world matrix that only moves by (10, 0, 0) gives
// (11, 1, 1).
dx::Vec3 ReferencePoint(const cSphere& sphere)
{
    return dx::Vec3TransformCoord({ 1, 1, 1 }, sphere.world);
}

bool IntersectSpheres(const cSphere& a, const cSphere& b, float* depth, dx::Vec4* direction)
{
    if (!Registered(a) || !Registered(b))
        return false;
    // A sphere's height field serves as its radius.
    return IntersectSpheresAt(ReferencePoint(a), a.height, ReferencePoint(b), b.height, depth, direction);
}

bool IntersectSpheresAt(
    const dx::Vec3& pa, float ra, const dx::Vec3& pb, float rb, float* depth, dx::Vec4* direction)
{
    const float dist = dx::Vec3Length(pa - pb);
    const float reach = ra + rb;
    // Written even when the spheres are apart, where it is the negative gap. Radii 2 and 3 at
    // distance 4 give depth 1; moving a by that much along the direction just separates them.
    if (depth)
        *depth = reach - dist;
    if (direction)
        *direction = Point(dx::Vec3Normalize(pa - pb));
    return reach >= dist;
}

float DistancePointObb(const cObb& box, const dx::Vec4& point)
{
    const dx::Vec3 offset = Xyz(point) - Xyz(box.worldCentre);
    const dx::Vec3 axes[3] = { Xyz(box.worldAxisX), Xyz(box.worldAxisY), Xyz(box.worldAxisZ) };
    const float extents[3] = { box.box.halfExtents.x, box.box.halfExtents.y, box.box.halfExtents.z };
    dx::Vec3 outside;
    for (int k = 0; k < 3; ++k) {
        // Skips flat axes before the division below; the negated test also skips an extent that is
        // not a number.
        if (!(extents[k] > 0.0f))
            continue;
        // t is the offset along the axis in half extents, so above 1 lies outside. With extent 2
        // and offset 5, t is 2.5 and the part added is (1 - 2.5) * 2 = -3 axes. The lost sign does
        // not matter, since only the length of the sum over perpendicular axes is used.
        const float t = std::fabs(dx::Vec3Dot(offset, axes[k])) / extents[k];
        if (t > 1.0f)
            outside = outside + axes[k] * ((1.0f - t) * extents[k]);
    }
    return dx::Vec3Length(outside);
}

bool IntersectObbSphere(const cObb& box, const cSphere& sphere, dx::Vec4* direction)
{
    if (!Registered(box) || !Registered(sphere))
        return false;
    const dx::Vec4 p = Point(ReferencePoint(sphere));
    const float dist = DistancePointObb(box, p);
    if (direction)
        *direction = Point(dx::Vec3Normalize(Xyz(p) - Xyz(box.worldCentre)));
    return sphere.height >= dist;
}

bool IntersectSegmentSphere(
    const cSphere& sphere, dx::Vec4* point, float* t, const dx::Vec4& origin, const dx::Vec4& rotation)
{
    if (!Registered(sphere))
        return false;
    const dx::Vec3 d = Forward(rotation);
    const dx::Vec3 m = Xyz(origin) - ReferencePoint(sphere);
    const float r = sphere.height;
    const float a = dx::Vec3Dot(d, d);
    const float b = dx::Vec3Dot(m, d);
    // Solves |m + t * d| = r, that is a * t * t + 2 * b * t + k = 0. From 10 units straight in
    // front of a sphere of radius 2: a = 1, b = -10, k = 96, the discriminant is 4 and t = 10 - 2
    // = 8.
    const float k = dx::Vec3Dot(m, m) - r * r;
    if (a - 0.00001f <= 0.0f)
        return false;
    const float discriminant = b * b - a * k;
    // Below zero the line misses; exactly zero is a graze and counts as a hit.
    if (discriminant < 0.0f)
        return false;
    const float crossing = (-b - std::sqrt(discriminant)) / a;
    if (t)
        *t = crossing;
    if (point)
        *point
            = { origin.x + crossing * d.x, origin.y + crossing * d.y, origin.z + crossing * d.z, origin.w };
    return true;
}

dx::Vec4 AnglesToward(const dx::Vec4& from, const dx::Vec4& to)
{
    dx::Vec4 r { 0, 0, 0, 1 };
    const float vx = from.x - to.x;
    const float vz = from.z - to.z;
    const float across = std::sqrt(vx * vx + vz * vz);
    if (across > 0.0f) {
        // acos yields only 0 to pi, so the side comes from the sign of vx. From the origin to (1,
        // 0, 0), vx is -1 and vz 0, which gives yaw -pi/2; a target straight along -z gives 0.
        float yaw = WrapAngle(std::acos(vz / across));
        r.y = vx < 0.0f ? -yaw : yaw;
    }
    const float hx = to.x - from.x;
    const float hz = to.z - from.z;
    const float rise = to.y - from.y;
    const float h = std::sqrt(hx * hx + hz * hz);
    const float slant = std::sqrt(h * h + rise * rise);
    if (slant > 0.0f) {
        // The pitch is negative when looking down: 4 across and 3 down gives slant 5 and
        // -acos(0.8), about -0.64.
        const float pitch = std::acos(h / slant);
        r.x = from.y > to.y ? -pitch : pitch;
    }
    return r;
}

dx::Vec4 HeadingToward(const dx::Vec4& from, const dx::Vec4& to)
{
    return { 0.0f, AnglesToward(from, to).y, 0.0f, 1.0f };
}

// The point cancels out: the line runs from one forward step behind it to the point itself, so yaw
// alone sets the direction.
float FacingAngleToward(float yaw, const dx::Vec4& point)
{
    const dx::Vec4 f = GetForwardVector({ 0, yaw, 0, 1 }, 1.0f);
    return AnglesToward({ point.x - f.x, point.y - f.y, point.z - f.z, point.w }, point).y;
}

dx::Vec4 GetForwardVector(const dx::Vec4& rotation, float length)
{
    const dx::Vec3 f = Forward(rotation);
    return { f.x * length, f.y * length, f.z * length, length };
}

float WrapAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    if (std::fabs(angle) > kWrapLoopLimit)
        angle = std::fmod(angle, kTwoPi);
    // kPi goes to -kPi here and back to kPi in the next loop, so both ends of the range come out
    // as kPi.
    while (angle >= kPi)
        angle -= kTwoPi;
    while (angle <= -kPi)
        angle += kTwoPi;
    return angle;
}

dx::Vec4 NormalizeAngles(const dx::Vec4& angles)
{
    return { WrapAngle(angles.x), WrapAngle(angles.y), WrapAngle(angles.z), 1.0f };
}
