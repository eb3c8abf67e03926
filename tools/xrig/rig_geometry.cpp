#include "rig_geometry.h"

#include <algorithm>
#include <cmath>

namespace xrig {

namespace {

constexpr int kCapsuleSides = 8;
constexpr float kTwoPi = 6.28318531f;

class MeshWriter {
public:
    explicit MeshWriter(RigMesh* mesh)
        : mesh_(mesh)
    {
    }

    void SetShape(const RigShape& s) { shape_ = &s; }

    uint32_t Vertex(const dx::Vec3& p, const dx::Vec3& n, dx::Vec2 uv, float blend = 0)
    {
        mesh_->vertices.push_back({ p, n, uv, shape_->bone, shape_->bone2, shape_->bone2 >= 0 ? blend : 0 });
        return static_cast<uint32_t>(mesh_->vertices.size() - 1);
    }

    // A flat quad facing along n.
    void Quad(dx::Vec3 p0, dx::Vec3 p1, dx::Vec3 p2, dx::Vec3 p3, const dx::Vec3& n)
    {
        const dx::Vec3 unit = dx::Vec3Normalize(n);
        Face({ Vertex(p0, unit, { 0, 1 }), Vertex(p1, unit, { 0, 0 }), Vertex(p2, unit, { 1, 0 }),
            Vertex(p3, unit, { 1, 1 }) });
    }

    // Corners in either turning order; they are put clockwise as seen from the side their
    // normals point to.
    void Face(std::vector<uint32_t> corners)
    {
        const auto& v = mesh_->vertices;
        dx::Vec3 facing = dx::Vec3Cross(
            v[corners[1]].position - v[corners[0]].position, v[corners[2]].position - v[corners[0]].position);
        dx::Vec3 normals;
        for (uint32_t c : corners)
            normals = normals + v[c].normal;
        if (dx::Vec3Dot(facing, normals) < 0)
            std::reverse(corners.begin() + 1, corners.end());
        mesh_->faces.push_back({ std::move(corners), shape_->material });
    }

private:
    RigMesh* mesh_;
    const RigShape* shape_ = nullptr;
};

// The face of a box on axis `axis` at side `sign`: corners and outward normal.
void BoxFace(MeshWriter* w, const dx::Vec3& c, const dx::Vec3& half, int axis, float sign, bool inward)
{
    float h[3] = { half.x, half.y, half.z };
    auto at = [&](float su, float sv) {
        float p[3] = { 0, 0, 0 };
        p[axis] = sign * h[axis];
        p[(axis + 1) % 3] = su * h[(axis + 1) % 3];
        p[(axis + 2) % 3] = sv * h[(axis + 2) % 3];
        return c + dx::Vec3 { p[0], p[1], p[2] };
    };
    float n[3] = { 0, 0, 0 };
    n[axis] = inward ? -sign : sign;
    w->Quad(at(-1, -1), at(-1, 1), at(1, 1), at(1, -1), { n[0], n[1], n[2] });
}

void Box(MeshWriter* w, const RigShape& s)
{
    const dx::Vec3 half = s.b * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : { -1.0f, 1.0f })
            BoxFace(w, s.a, half, axis, sign, false);
}

void Room(MeshWriter* w, const RigShape& s)
{
    const dx::Vec3 half = s.b * 0.5f;
    for (int axis : { 0, 2 })
        for (float sign : { -1.0f, 1.0f })
            BoxFace(w, s.a, half, axis, sign, true);
}

void Floor(MeshWriter* w, const RigShape& s)
{
    float y = s.a.y;
    w->Quad({ s.a.x, y, s.a.z }, { s.b.x, y, s.a.z }, { s.b.x, y, s.b.z }, { s.a.x, y, s.b.z }, { 0, 1, 0 });
}

void Ramp(MeshWriter* w, const RigShape& s)
{
    dx::Vec3 p0 { s.a.x, s.a.y, s.a.z };
    dx::Vec3 p1 { s.b.x, s.a.y, s.a.z };
    dx::Vec3 p2 { s.b.x, s.b.y, s.b.z };
    dx::Vec3 p3 { s.a.x, s.b.y, s.b.z };
    dx::Vec3 n = dx::Vec3Cross(p1 - p0, p3 - p0);
    if (n.y < 0)
        n = n * -1.0f;
    w->Quad(p0, p1, p2, p3, n);
}

void Capsule(MeshWriter* w, const RigShape& s)
{
    const dx::Vec3 axis = dx::Vec3Normalize(s.b - s.a);
    const dx::Vec3 helper = std::fabs(axis.y) < 0.9f ? dx::Vec3 { 0, 1, 0 } : dx::Vec3 { 1, 0, 0 };
    const dx::Vec3 u = dx::Vec3Normalize(dx::Vec3Cross(helper, axis));
    const dx::Vec3 v = dx::Vec3Cross(axis, u);
    // Rings at both ends and half way, where a two-bone capsule's weights are shared.
    constexpr int kRings = 3;
    uint32_t ring[kRings][kCapsuleSides];
    for (int r = 0; r < kRings; ++r) {
        const float t = static_cast<float>(r) / (kRings - 1);
        const dx::Vec3 c = s.a + (s.b - s.a) * t;
        for (int i = 0; i < kCapsuleSides; ++i) {
            float a = kTwoPi * i / kCapsuleSides;
            dx::Vec3 radial = u * std::cos(a) + v * std::sin(a);
            ring[r][i]
                = w->Vertex(c + radial * s.radius, radial, { static_cast<float>(i) / kCapsuleSides, t }, t);
        }
    }
    uint32_t tip0 = w->Vertex(s.a - axis * s.radius, axis * -1.0f, { 0.5f, 0 }, 0.0f);
    uint32_t tip1 = w->Vertex(s.b + axis * s.radius, axis, { 0.5f, 1 }, 1.0f);
    for (int i = 0; i < kCapsuleSides; ++i) {
        int j = (i + 1) % kCapsuleSides;
        for (int r = 0; r + 1 < kRings; ++r)
            w->Face({ ring[r][i], ring[r + 1][i], ring[r + 1][j], ring[r][j] });
        w->Face({ tip1, ring[kRings - 1][j], ring[kRings - 1][i] });
        w->Face({ tip0, ring[0][i], ring[0][j] });
    }
}

} // namespace

RigMesh BuildGeometry(const Rig& rig)
{
    RigMesh mesh;
    MeshWriter w(&mesh);
    for (const RigShape& s : rig.shapes) {
        w.SetShape(s);
        switch (s.kind) {
        case ShapeKind::Box:
            Box(&w, s);
            break;
        case ShapeKind::Room:
            Room(&w, s);
            break;
        case ShapeKind::Floor:
            Floor(&w, s);
            break;
        case ShapeKind::Ramp:
            Ramp(&w, s);
            break;
        case ShapeKind::Capsule:
            Capsule(&w, s);
            break;
        }
    }
    return mesh;
}

} // namespace xrig
