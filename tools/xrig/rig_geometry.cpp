/*
 * Builds a mesh of vertices and flat faces from the shapes of a Rig. BuildGeometry passes each
 * shape to the builder for its kind, and the builders work out corners and normals and hand them
 * to one shared MeshWriter, which adds texture coordinates, bones and turning order. Most faces
 * get corners of their own, which MergeVertices joins afterwards. DropUnusedMaterials renumbers
 * the materials in the faces and the rig but not in the shapes, so BuildGeometry must not run
 * again on that rig.
 */
#include "rig_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace xrig {

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kPi = 3.14159265f;
// Radians per degree: 90 * kDegrees is about 1.5708.
constexpr float kDegrees = kPi / 180.0f;

// Appends vertices and faces to a mesh on behalf of the current shape, whose bones, material and
// texture parts it reads. It holds references and pointers only, so the rig, the mesh and the
// shape must outlive its use.
class MeshWriter {
public:
    MeshWriter(const Rig& rig, RigMesh* mesh)
        : rig_(rig)
        , mesh_(mesh)
    {
    }

    // Must be called before anything is written, since the shape pointer starts as null.
    void SetShape(const RigShape& s) { shape_ = &s; }
    const RigShape& shape() const { return *shape_; }

    // A corner at p with normal n. Figures map st (0 to 1 across the shape's part of the
    // texture, its front part when `front`); stages take the texture from the world.
    uint32_t Vertex(const dx::Vec3& p, const dx::Vec3& n, dx::Vec2 st, float blend = 0, bool front = false)
    {
        const dx::Vec3 unit = dx::Vec3Normalize(n);
        // `front` is a wish of the caller; it has an effect only if the shape was given a front
        // rectangle.
        const dx::Vec2 uv = rig_.stage ? WorldUv(p, unit) : PartUv(st, front && shape_->hasFront);
        mesh_->vertices.push_back(
            { p, unit, uv, shape_->bone, shape_->bone2, shape_->bone2 >= 0 ? blend : 0 });
        // The index stays valid while the mesh grows, unlike a reference to the vertex, which
        // push_back may invalidate.
        return static_cast<uint32_t>(mesh_->vertices.size() - 1);
    }

    // A flat quad facing along n, its corners at st (0, 0), (1, 0), (1, 1), (0, 1) of the
    // shape's texture part.
    void Quad(dx::Vec3 p0, dx::Vec3 p1, dx::Vec3 p2, dx::Vec3 p3, const dx::Vec3& n)
    {
        const bool front = FacesFront(n);
        // A braced list is evaluated from left to right, so the vertices are appended in corner
        // order.
        Face({ Vertex(p0, n, { 0, 0 }, 0, front), Vertex(p1, n, { 1, 0 }, 0, front),
            Vertex(p2, n, { 1, 1 }, 0, front), Vertex(p3, n, { 0, 1 }, 0, front) });
    }

    // A flat polygon facing along n.
    void Polygon(const std::vector<dx::Vec3>& points, const dx::Vec3& n)
    {
        // All corners get the middle of the texture part, so on a figure the polygon shows a
        // single texel colour; on a stage the st values are ignored.
        std::vector<uint32_t> corners;
        for (const dx::Vec3& p : points)
            corners.push_back(Vertex(p, n, { 0.5f, 0.5f }));
        Face(std::move(corners));
    }

    // Corners in either turning order; they are put clockwise as seen from the side their
    // normals point to.
    void Face(std::vector<uint32_t> corners)
    {
        const auto& v = mesh_->vertices;
        // The first three corners give the direction the face turns towards. They must not lie on
        // one line, or the product is zero and the order is left as it came. Nothing is appended
        // to the vertices here, so the reference v stays valid.
        dx::Vec3 facing = dx::Vec3Cross(
            v[corners[1]].position - v[corners[0]].position, v[corners[2]].position - v[corners[0]].position);
        dx::Vec3 normals;
        // Smooth shapes have a different normal at each corner, so the sum stands for the face as
        // a whole.
        for (uint32_t c : corners)
            normals = normals + v[c].normal;
        // The first corner stays in place and the others are reversed: 0, 1, 2, 3 becomes 0, 3, 2,
        // 1, the same outline turned the other way.
        if (dx::Vec3Dot(facing, normals) < 0)
            std::reverse(corners.begin() + 1, corners.end());
        mesh_->faces.push_back({ std::move(corners), shape_->material });
    }

    // True for directions within about 45 degrees of -z: a normal halfway between -z and x has z =
    // -0.707 and still counts.
    static bool FacesFront(const dx::Vec3& n) { return dx::Vec3Normalize(n).z < -0.7f; }

private:
    dx::Vec2 WorldUv(const dx::Vec3& p, const dx::Vec3& n) const
    {
        // Projects the point along the axis the normal is closest to, with y winning ties. v is
        // negated because it grows downwards in a texture, so on walls the picture stands upright.
        // On a floor with a tile of 32, the point x = 64, z = -16 gets (2, 0.5); values above 1
        // repeat the texture.
        const float tile = rig_.materials[shape_->material].tile;
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        if (ay >= ax && ay >= az)
            return { p.x / tile, -p.z / tile };
        if (ax >= az)
            return { p.z / tile, -p.y / tile };
        return { p.x / tile, -p.y / tile };
    }

    dx::Vec2 PartUv(dx::Vec2 st, bool front) const
    {
        // Maps 0 to 1 onto the rectangle: with u0 = 0.5 and u1 = 1, an st.x of 0.25 gives 0.625.
        const UvRect& r = front ? shape_->front : shape_->uv;
        return { r.u0 + st.x * (r.u1 - r.u0), r.v0 + st.y * (r.v1 - r.v0) };
    }

    const Rig& rig_;
    RigMesh* mesh_;
    const RigShape* shape_ = nullptr;
};

dx::Matrix Turn(const dx::Vec3& degrees)
{
    // The function takes yaw, pitch, roll, while the vector holds pitch in x and yaw in y, hence
    // the swapped order.
    return dx::MatrixRotationYawPitchRoll(degrees.y * kDegrees, degrees.x * kDegrees, degrees.z * kDegrees);
}

// Keeps one coordinate and sets the others to 0. Given (sign, sign, sign) it yields the unit
// vector along the axis, which Box uses as a face normal.
dx::Vec3 Component(const dx::Vec3& v, int axis)
{
    return { axis == 0 ? v.x : 0, axis == 1 ? v.y : 0, axis == 2 ? v.z : 0 };
}

float Axis(const dx::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Six faces around the centre, turned about it; inward faces for rooms (walls only).
void Box(MeshWriter* w, const RigShape& s, bool inward)
{
    const dx::Vec3 half = s.b * 0.5f;
    const dx::Matrix turn = Turn(s.turn);
    for (int axis = 0; axis < 3; ++axis) {
        // Rooms get no floor or ceiling.
        if (inward && axis == 1)
            continue;
        for (float sign : { -1.0f, 1.0f }) {
            const dx::Vec3 n = Component({ sign, sign, sign }, axis);
            // The top and bottom faces cannot use y as their up direction, since it is parallel to
            // the normal, so they use z.
            const dx::Vec3 up = axis == 1 ? dx::Vec3 { 0, 0, sign } : dx::Vec3 { 0, 1, 0 };
            const dx::Vec3 right = dx::Vec3Cross(n, up);
            // Finds which axis `right` and `up` lie along, to pick the matching half size. For a
            // box of size (4, 6, 2) the +x face has right = z and up = y, so out = (2, 0, 0), r =
            // (0, 0, 1) and u = (0, 3, 0), and at(-1, 1) is (2, 3, -1) from the centre before
            // turning.
            const int ra = std::fabs(right.x) > 0.5f ? 0 : std::fabs(right.y) > 0.5f ? 1 : 2;
            const int ua = std::fabs(up.x) > 0.5f ? 0 : std::fabs(up.y) > 0.5f ? 1 : 2;
            const dx::Vec3 r = right * Axis(half, ra), u = up * Axis(half, ua), out = n * Axis(half, axis);
            auto at
                = [&](float x, float y) { return s.a + dx::Vec3TransformNormal(out + r * x + u * y, turn); };
            // The turned normal decides the front texture, so it goes on the face that ends up
            // towards -z. For a room only the normal is flipped, and Face reverses the corners to
            // match.
            const dx::Vec3 facing = dx::Vec3TransformNormal(inward ? n * -1.0f : n, turn);
            w->Quad(at(-1, 1), at(1, 1), at(1, -1), at(-1, -1), facing);
        }
    }
}

// Flat at the height of corner a; the height of corner b is not used.
void Floor(MeshWriter* w, const RigShape& s)
{
    float y = s.a.y;
    w->Quad({ s.a.x, y, s.a.z }, { s.b.x, y, s.a.z }, { s.b.x, y, s.b.z }, { s.a.x, y, s.b.z }, { 0, 1, 0 });
}

// A point of a shape that runs along z, or along x when alongX: `along` is the distance
// from the start of the run, `across` the place across it.
dx::Vec3 RunPoint(bool alongX, float along, float y, float across)
{
    return alongX ? dx::Vec3 { along, y, across } : dx::Vec3 { across, y, along };
}

// An upward slope rising from y0 at the start of the run to y1 at its end, with its two
// sides and the face under its high end.
void Ramp(MeshWriter* w, const RigShape& s)
{
    const bool ax = s.alongX;
    // l is measured along the run and c across it, so the rest of the method need not know the
    // axis. With a = (0, 0, 0), b = (4, 2, 8) and alongX off, l goes from 0 to 8 and c from 0 to
    // 4.
    const float l0 = ax ? s.a.x : s.a.z, l1 = ax ? s.b.x : s.b.z;
    const float c0 = ax ? s.a.z : s.a.x, c1 = ax ? s.b.z : s.b.x;
    const float y0 = s.a.y, y1 = s.b.y;
    const dx::Vec3 p0 = RunPoint(ax, l0, y0, c0), p1 = RunPoint(ax, l0, y0, c1);
    const dx::Vec3 p2 = RunPoint(ax, l1, y1, c1), p3 = RunPoint(ax, l1, y1, c0);
    dx::Vec3 n = dx::Vec3Cross(p1 - p0, p3 - p0);
    // The sign of the cross product depends on which way the corners run, so the normal is flipped
    // to point up where needed. In the example above it comes out as (0, -32, 8) and becomes (0,
    // 32, -8).
    w->Quad(p0, p1, p2, p3, n.y < 0 ? n * -1.0f : n);
    const float low = std::min(y0, y1);
    const bool risesToEnd = y1 > y0;
    // A ramp may also fall from its start to its end, so the sides and back are built from the low
    // and high ends instead of the first and last.
    const float highL = risesToEnd ? l1 : l0, lowL = risesToEnd ? l0 : l1, high = std::max(y0, y1);
    // A level ramp has no sides and no back to draw.
    if (high <= low)
        return;
    for (float side : { -1.0f, 1.0f }) {
        const float c = side < 0 ? std::min(c0, c1) : std::max(c0, c1);
        // RunPoint also serves for directions: along and y at 0 leave a vector pointing across the
        // run.
        w->Polygon({ RunPoint(ax, lowL, low, c), RunPoint(ax, highL, high, c), RunPoint(ax, highL, low, c) },
            RunPoint(ax, 0, 0, side));
    }
    // The upright face looks away from the low end, whichever way the run goes.
    const float back = (highL > lowL) ? 1.0f : -1.0f;
    w->Quad(RunPoint(ax, highL, low, c0), RunPoint(ax, highL, low, c1), RunPoint(ax, highL, high, c1),
        RunPoint(ax, highL, high, c0), RunPoint(ax, back, 0, 0));
}

// Steps rising from y0 at the start of the run to y1 at its end: each its top, the riser
// facing down the stairs and its two sides; the back under the last step.
void Stairs(MeshWriter* w, const RigShape& s)
{
    const bool ax = s.alongX;
    const float l0 = ax ? s.a.x : s.a.z, l1 = ax ? s.b.x : s.b.z;
    // Sorted, so that c0 is the side whose normal points to negative and c1 the one whose normal
    // points to positive.
    const float c0 = std::min(ax ? s.a.z : s.a.x, ax ? s.b.z : s.b.x);
    const float c1 = std::max(ax ? s.a.z : s.a.x, ax ? s.b.z : s.b.x);
    const float y0 = s.a.y, y1 = s.b.y;
    const int n = s.sides;
    // depth and rise carry a sign, so stairs may run towards smaller coordinates; dir is the
    // direction of the run.
    const float depth = (l1 - l0) / n, rise = (y1 - y0) / n, dir = depth > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < n; ++i) {
        // With l0 = 0, l1 = 6, y0 = 0, y1 = 3 and 3 steps, depth is 2 and rise 1; step i = 1 spans
        // 2 to 4 and goes from height 1 up to 2.
        const float a = l0 + i * depth, b = a + depth, bottom = y0 + i * rise, top = bottom + rise;
        w->Quad(RunPoint(ax, a, top, c0), RunPoint(ax, a, top, c1), RunPoint(ax, b, top, c1),
            RunPoint(ax, b, top, c0), { 0, 1, 0 });
        w->Quad(RunPoint(ax, a, bottom, c0), RunPoint(ax, a, bottom, c1), RunPoint(ax, a, top, c1),
            RunPoint(ax, a, top, c0), RunPoint(ax, -dir, 0, 0));
        // Each side reaches down to y0, so the steps together close the whole flank. Comparing c
        // with c0 is exact because c is a copy of it.
        for (float c : { c0, c1 })
            w->Quad(RunPoint(ax, a, y0, c), RunPoint(ax, b, y0, c), RunPoint(ax, b, top, c),
                RunPoint(ax, a, top, c), RunPoint(ax, 0, 0, c == c0 ? -1.0f : 1.0f));
    }
    w->Quad(RunPoint(ax, l1, y0, c0), RunPoint(ax, l1, y0, c1), RunPoint(ax, l1, y1, c1),
        RunPoint(ax, l1, y1, c0), RunPoint(ax, dir, 0, 0));
}

// A gable roof over the footprint, its eaves at the centre's height and its ridge sy above,
// the ridge along z (or x).
void Roof(MeshWriter* w, const RigShape& s)
{
    const bool ax = s.alongX;
    const float half = (ax ? s.b.z : s.b.x) * 0.5f, run = (ax ? s.b.x : s.b.z) * 0.5f;
    const float cl = ax ? s.a.x : s.a.z, cc = ax ? s.a.z : s.a.x, y = s.a.y, h = s.b.y;
    for (float side : { -1.0f, 1.0f }) {
        // At right angles to the slope. With half = 3 and h = 4, going from eaves to ridge moves
        // -3 across and 4 up on the positive side; the normal is 4 across and 3 up, and -3 * 4 + 4
        // * 3 = 0.
        const dx::Vec3 n = RunPoint(ax, 0, half, side * h);
        w->Quad(RunPoint(ax, cl - run, y, cc + side * half), RunPoint(ax, cl + run, y, cc + side * half),
            RunPoint(ax, cl + run, y + h, cc), RunPoint(ax, cl - run, y + h, cc), n);
    }
    // The triangles that close the gable at both ends. There is no face underneath.
    for (float end : { -1.0f, 1.0f })
        w->Polygon({ RunPoint(ax, cl + end * run, y, cc - half), RunPoint(ax, cl + end * run, y, cc + half),
                       RunPoint(ax, cl + end * run, y + h, cc) },
            RunPoint(ax, end, 0, 0));
}

// A ring of points about the centre in the plane of u and v.
std::vector<dx::Vec3> Ring(const dx::Vec3& c, const dx::Vec3& u, const dx::Vec3& v, float r, int sides)
{
    // The first point is not repeated at the end, so callers close the ring with (i + 1) % sides.
    // u and v should be unit vectors at right angles, or the ring is not a circle of radius r.
    std::vector<dx::Vec3> ring;
    for (int i = 0; i < sides; ++i) {
        const float a = kTwoPi * i / sides;
        ring.push_back(c + (u * std::cos(a) + v * std::sin(a)) * r);
    }
    return ring;
}

void Cylinder(MeshWriter* w, const RigShape& s)
{
    const float r = s.b.x, h = s.b.y;
    const std::vector<dx::Vec3> base = Ring(s.a, { 1, 0, 0 }, { 0, 0, 1 }, r, s.sides);
    std::vector<dx::Vec3> top;
    for (const dx::Vec3& p : base)
        top.push_back(p + dx::Vec3 { 0, h, 0 });
    for (int i = 0; i < s.sides; ++i) {
        const int j = (i + 1) % s.sides;
        // The middle of the base edge seen from the centre is at right angles to the facet, so
        // each facet is shaded flat.
        dx::Vec3 out = (base[i] + base[j]) * 0.5f - s.a;
        out.y = 0;
        // Walls and an optional top; no bottom face is written.
        w->Quad(base[i], base[j], top[j], top[i], s.inward ? out * -1.0f : out);
    }
    if (!s.inward)
        w->Polygon(top, { 0, 1, 0 });
}

void Disc(MeshWriter* w, const RigShape& s)
{
    w->Polygon(Ring(s.a, { 1, 0, 0 }, { 0, 0, 1 }, s.b.x, s.sides), { 0, 1, 0 });
}

// Two unit vectors across the axis from a to b.
void Across(const dx::Vec3& axis, dx::Vec3* u, dx::Vec3* v)
{
    // The helper must not be parallel to the axis, or the cross product vanishes. y serves unless
    // the axis is nearly upright; then x does. The axis itself must be a unit vector for v to be
    // one.
    const dx::Vec3 helper = std::fabs(axis.y) < 0.9f ? dx::Vec3 { 0, 1, 0 } : dx::Vec3 { 1, 0, 0 };
    *u = dx::Vec3Normalize(dx::Vec3Cross(helper, axis));
    *v = dx::Vec3Cross(axis, *u);
}

void Capsule(MeshWriter* w, const RigShape& s)
{
    const dx::Vec3 axis = dx::Vec3Normalize(s.b - s.a);
    dx::Vec3 u, v;
    Across(axis, &u, &v);
    // Rings at both ends and half way, where a two-bone capsule's weights are shared.
    constexpr int kRings = 3;
    // The rings hold vertex indices, and neighbouring faces use the same vertices, which gives
    // smooth shading without merging.
    const int sides = s.sides;
    std::vector<std::vector<uint32_t>> ring(kRings, std::vector<uint32_t>(sides));
    for (int r = 0; r < kRings; ++r) {
        // t runs 0, 0.5, 1 and is used three times: for the place along the axis, the texture row
        // and the blend. The middle ring thus gets 0.5, where a two-bone shape bends.
        const float t = static_cast<float>(r) / (kRings - 1);
        const dx::Vec3 c = s.a + (s.b - s.a) * t;
        for (int i = 0; i < sides; ++i) {
            float a = kTwoPi * i / sides;
            dx::Vec3 radial = u * std::cos(a) + v * std::sin(a);
            ring[r][i] = w->Vertex(c + radial * s.radius, radial, { static_cast<float>(i) / sides, t }, t);
        }
    }
    // Each end is closed by a point one radius beyond it, so the whole capsule is two radii longer
    // than the distance from a to b.
    uint32_t tip0 = w->Vertex(s.a - axis * s.radius, axis * -1.0f, { 0.5f, 0 }, 0.0f);
    uint32_t tip1 = w->Vertex(s.b + axis * s.radius, axis, { 0.5f, 1 }, 1.0f);
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        for (int r = 0; r + 1 < kRings; ++r)
            w->Face({ ring[r][i], ring[r + 1][i], ring[r + 1][j], ring[r][j] });
        w->Face({ tip1, ring[kRings - 1][j], ring[kRings - 1][i] });
        w->Face({ tip0, ring[0][i], ring[0][j] });
    }
}

// A frustum from radius r0 at a to r1 at b (a point when r1 is 0), capped at its ends.
void Cone(MeshWriter* w, const RigShape& s)
{
    const dx::Vec3 along = s.b - s.a;
    const float length = dx::Vec3Length(along);
    const dx::Vec3 axis = dx::Vec3Normalize(along);
    dx::Vec3 u, v;
    Across(axis, &u, &v);
    const int sides = s.sides;
    std::vector<uint32_t> ring0(sides), ring1(sides);
    for (int i = 0; i < sides; ++i) {
        const float a = kTwoPi * i / sides;
        const dx::Vec3 radial = u * std::cos(a) + v * std::sin(a);
        // The normal leans by the difference of the radii to stand at right angles to the slope.
        // With length 4 and radii 3 and 0, the slope goes -3 outwards and 4 along, the normal 4
        // outwards and 3 along, and the products cancel.
        const dx::Vec3 n = radial * length + axis * (s.radius - s.radius2);
        const float t = static_cast<float>(i) / sides;
        ring0[i] = w->Vertex(s.a + radial * s.radius, n, { t, 0 }, 0.0f);
        // With a pointed end these entries are only fillers and are not used below; the faces go
        // to the one tip vertex.
        ring1[i] = s.radius2 > 0 ? w->Vertex(s.b + radial * s.radius2, n, { t, 1 }, 1.0f) : 0;
    }
    const uint32_t tip = s.radius2 > 0 ? 0 : w->Vertex(s.b, axis, { 0.5f, 1 }, 1.0f);
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        if (s.radius2 > 0)
            w->Face({ ring0[i], ring1[i], ring1[j], ring0[j] });
        else
            w->Face({ ring0[i], tip, ring0[j] });
    }
    // The caps take fresh vertices from Polygon, as their normals point along the axis while those
    // of the side rings point outwards. An end of radius 0 needs no cap.
    if (s.radius > 0)
        w->Polygon(Ring(s.a, u, v, s.radius, sides), axis * -1.0f);
    if (s.radius2 > 0)
        w->Polygon(Ring(s.b, u, v, s.radius2, sides), axis);
}

// An ellipsoid of `sides` faces around and three quarters as many rings, turned about its
// centre. Its texture part is laid on it from the front (and mirrored from the back), the
// front part on the faces turned to -z.
void Sphere(MeshWriter* w, const RigShape& s)
{
    const dx::Matrix turn = Turn(s.turn);
    // 8 sides give 6 rings and 12 give 9; the minimum of 3 matters for 3 sides, where the division
    // gives 2.
    const int around = s.sides, rings = std::max(3, s.sides * 3 / 4);
    auto unit = [&](int ring, int i) {
        // theta goes from the top pole down to the bottom one, phi around the y axis. These are
        // points of a unit sphere, before scaling and turning.
        const float theta = kPi * ring / rings, phi = kTwoPi * i / around;
        return dx::Vec3 { std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi) };
    };
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < around; ++i) {
            const dx::Vec3 corners[4] = { unit(r, i), unit(r + 1, i), unit(r + 1, i + 1), unit(r, i + 1) };
            const dx::Vec3 mid = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
            // Decided once per face from its middle, before the turn, so that its corners do not
            // mix the front and the mirrored back mapping.
            const bool front = mid.z < 0;
            std::vector<uint32_t> face;
            for (int k = 0; k < 4; ++k) {
                // In the first ring corner 3 equals corner 0, and in the last ring corner 2 equals
                // corner 1. Leaving out the double makes these faces triangles.
                if ((r == 0 && k == 3) || (r + 1 == rings && k == 2))
                    continue; // the poles are single points
                const dx::Vec3& p = corners[k];
                const dx::Vec3 local { p.x * s.b.x, p.y * s.b.y, p.z * s.b.z };
                // Dividing by the radii, not multiplying, gives the normal of an ellipsoid: with
                // radii (2, 1, 1) the point (0.6, 0.8, 0) moves to (1.2, 0.8, 0) and its normal is
                // (0.3, 0.8, 0).
                const dx::Vec3 n { p.x / s.b.x, p.y / s.b.y, p.z / s.b.z };
                // Seen from the front, x = -1 maps to 0 and x = 1 to 1, reversed on the back. The
                // top, y = 1, maps to 0, the upper edge of the texture.
                const dx::Vec2 st { front ? 0.5f + p.x * 0.5f : 0.5f - p.x * 0.5f, 0.5f - p.y * 0.5f };
                face.push_back(w->Vertex(s.a + dx::Vec3TransformNormal(local, turn),
                    dx::Vec3TransformNormal(n, turn), st, 0, front));
            }
            w->Face(std::move(face));
        }
}

// One quad a cell, its corners on the grid of heights; cells may have materials of their
// own. Vertices are shared once merged.
void Terrain(MeshWriter* w, RigMesh* mesh, const RigShape& s)
{
    // The local dx does not get in the way of the namespace below, because a name before :: is
    // looked up among namespaces and types only.
    const float dx = (s.b.x - s.a.x) / s.cellsX, dz = (s.b.z - s.a.z) / s.cellsZ;
    auto at = [&](int i, int k) {
        // Each row has one more height than cells: with cellsX = 4, corner i = 2 of row k = 1 is
        // at index 7. The cell of the same i and k is at 6 in cellMaterials.
        return dx::Vec3 { s.a.x + i * dx, s.heights[k * (s.cellsX + 1) + i], s.a.z + k * dz };
    };
    for (int k = 0; k < s.cellsZ; ++k)
        for (int i = 0; i < s.cellsX; ++i) {
            const dx::Vec3 p[4] = { at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k + 1) };
            // The product of the two diagonals gives one normal for the cell even if its four
            // corners do not lie in a plane.
            dx::Vec3 n = dx::Vec3Cross(p[2] - p[0], p[3] - p[1]);
            if (n.y < 0)
                n = n * -1.0f;
            w->Quad(p[0], p[1], p[2], p[3], n);
            const int own = s.cellMaterials.empty() ? -1 : s.cellMaterials[k * s.cellsX + i];
            // Quad has just appended exactly one face, so back() is this cell's. This must stay
            // right after the Quad call.
            if (own >= 0)
                mesh->faces.back().material = own;
        }
}

} // namespace

// Writes every shape in the list and does not look at parts, so shapes of parts that are not shown
// must be taken out beforehand.
RigMesh BuildGeometry(const Rig& rig)
{
    RigMesh mesh;
    MeshWriter w(rig, &mesh);
    for (const RigShape& s : rig.shapes) {
        w.SetShape(s);
        switch (s.kind) {
        case ShapeKind::Box:
            Box(&w, s, false);
            break;
        case ShapeKind::Room:
            Box(&w, s, true);
            break;
        case ShapeKind::Floor:
            Floor(&w, s);
            break;
        case ShapeKind::Ramp:
            Ramp(&w, s);
            break;
        case ShapeKind::Stairs:
            Stairs(&w, s);
            break;
        case ShapeKind::Roof:
            Roof(&w, s);
            break;
        case ShapeKind::Cylinder:
            Cylinder(&w, s);
            break;
        case ShapeKind::Disc:
            Disc(&w, s);
            break;
        case ShapeKind::Capsule:
            Capsule(&w, s);
            break;
        case ShapeKind::Cone:
            Cone(&w, s);
            break;
        case ShapeKind::Sphere:
            Sphere(&w, s);
            break;
        case ShapeKind::Terrain:
            Terrain(&w, &mesh, s);
            break;
        case ShapeKind::Panel:
            // For panels, s.a holds the facing direction and not a place.
            w.Polygon(s.points, s.a);
            break;
        }
    }
    return mesh;
}

// Materials are kept in the order the faces first use them: faces with 4, 1, 4 make material 4 the
// new 0 and material 1 the new 1. Each face's index must be valid for rig->materials when this is
// called.
void DropUnusedMaterials(Rig* rig, RigMesh* mesh)
{
    std::vector<int> remap(rig->materials.size(), -1);
    std::vector<RigMaterial> kept;
    for (RigFace& f : mesh->faces) {
        if (remap[f.material] < 0) {
            remap[f.material] = static_cast<int>(kept.size());
            kept.push_back(rig->materials[f.material]);
        }
        f.material = remap[f.material];
    }
    rig->materials = std::move(kept);
}

// Joins vertices with the same position and texture coordinates. Normals are not part of the key,
// so faces that meet in such a vertex are shaded smoothly across their edge.
void MergeVertices(RigMesh* mesh)
{
    auto key = [](const RigVertex& v) {
        // Rounds to thousandths so that tiny float differences do not keep equal corners apart:
        // 1.0004 and 1.0 both become 1000.
        auto q = [](float f) { return static_cast<long>(std::lround(f * 1000.0f)); };
        return std::make_tuple(q(v.position.x), q(v.position.y), q(v.position.z), q(v.uv.x), q(v.uv.y));
    };
    std::map<decltype(key(RigVertex {})), uint32_t> index;
    std::vector<RigVertex> merged;
    std::vector<uint32_t> remap(mesh->vertices.size());
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        const RigVertex& v = mesh->vertices[i];
        // try_emplace stores the next free index only if the key is new; otherwise `it` points to
        // the vertex already there.
        auto [it, added] = index.try_emplace(key(v), static_cast<uint32_t>(merged.size()));
        if (added)
            merged.push_back(v);
        else
            merged[it->second].normal = merged[it->second].normal + v.normal;
        remap[i] = it->second;
    }
    // The sums are normalized only after all vertices have been added, so each one weighs the
    // same.
    for (RigVertex& v : merged)
        v.normal = dx::Vec3Normalize(v.normal);
    std::vector<RigFace> faces;
    for (RigFace& f : mesh->faces) {
        std::vector<uint32_t> corners;
        // Leaves out a corner that has become equal to the one before it or to the first. Corners
        // 5, 5, 7, 9 become a triangle; 5, 7, 7, 5 shrink to two corners, and the face is dropped
        // below.
        for (uint32_t c : f.corners)
            if (corners.empty() || (remap[c] != corners.back() && remap[c] != corners.front()))
                corners.push_back(remap[c]);
        if (corners.size() >= 3)
            faces.push_back({ std::move(corners), f.material });
    }
    // Vertices and faces are replaced together, since the new indices fit only the merged list.
    mesh->vertices = std::move(merged);
    mesh->faces = std::move(faces);
}

} // namespace xrig
