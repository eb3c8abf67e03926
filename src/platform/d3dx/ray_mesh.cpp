#include "platform/d3dx/ray_mesh.h"

#include <cmath>

namespace dx {

namespace {

struct D3 {
    double x, y, z;
};

D3 ToD3(const Vec3& v)
{
    return { v.x, v.y, v.z };
}
D3 Sub(const D3& a, const D3& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
double Dot(const D3& a, const D3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(const D3& a, const D3& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

// Moller-Trumbore in double precision, without culling.
bool RayTriangle(const D3& o, const D3& d, const D3& a, const D3& b, const D3& c, IntersectInfo* out)
{
    D3 e1 = Sub(b, a);
    D3 e2 = Sub(c, a);
    D3 p = Cross(d, e2);
    double det = Dot(e1, p);
    if (std::fabs(det) < 1e-12)
        return false;
    double inv = 1.0 / det;
    D3 s = Sub(o, a);
    double u = Dot(s, p) * inv;
    if (u < 0.0 || u > 1.0)
        return false;
    D3 q = Cross(s, e1);
    double v = Dot(d, q) * inv;
    if (v < 0.0 || u + v > 1.0)
        return false;
    double t = Dot(e2, q) * inv;
    if (t < 0.0)
        return false;
    out->u = static_cast<float>(u);
    out->v = static_cast<float>(v);
    out->dist = static_cast<float>(t);
    return true;
}

} // namespace

RayHit Intersect(const Mesh& mesh, const Vec3& origin, const Vec3& direction)
{
    RayHit result;
    const D3 o = ToD3(origin);
    const D3 d = ToD3(direction);
    const uint16_t* idx = mesh.IndexData();
    for (uint32_t f = 0; f < mesh.GetNumFaces(); ++f) {
        IntersectInfo info;
        info.faceIndex = f;
        D3 a = ToD3(mesh.Position(idx[f * 3]));
        D3 b = ToD3(mesh.Position(idx[f * 3 + 1]));
        D3 c = ToD3(mesh.Position(idx[f * 3 + 2]));
        if (!RayTriangle(o, d, a, b, c, &info))
            continue;
        if (!result.hit || info.dist < result.nearest.dist)
            result.nearest = info;
        result.hit = true;
        result.all.push_back(info);
    }
    return result;
}

} // namespace dx
