#include "platform/d3dx/ray_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace dx {

namespace {

// Meshes with fewer faces are tested face after face.
constexpr uint32_t kTreeFaces = 64;
constexpr uint32_t kLeafFaces = 4; // never split
constexpr uint32_t kMaxLeafFaces = 16; // always split
// Nodes this deep are leaves, whatever their faces, so the walk's stack holds at most one entry
// more than this (each node on the path leaves at most its second child waiting, and the last
// inner node pushes two). Splits that each cut a face off (faces at ever doubling distances,
// say) would otherwise build a tree as deep as the faces; a floor of 20,000 faces is 14 deep.
constexpr uint32_t kMaxDepth = 63;
constexpr int kBins = 16;
// Nodes with fewer faces than this, and more than kMaxLeafFaces, are split at the middle of
// their centres without weighing the costs.
constexpr uint32_t kBinnedFaces = 256;
// A ray within this angle (in radians, about) of a face's plane, or a face this thin, counts as
// parallel and misses. Every hit then lies within 2e-6 times the distance from the ray's origin
// to the face of a point of the face (the rounding of the test, in double precision, allows no
// more), so a ray that passes a box by kBoxReach times that distance plus the box's size misses
// every face in the box.
constexpr double kParallel = 1e-9;
constexpr double kBoxReach = 1e-5;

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
    if (std::fabs(det) < 1e-12 || det * det < kParallel * kParallel * Dot(e1, e1) * Dot(e2, e2) * Dot(d, d))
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

// Tests one face; a hit is added to `hits`.
void TestFace(const D3& o, const D3& d, uint32_t face, const Vec3& a, const Vec3& b, const Vec3& c,
    std::vector<IntersectInfo>& hits)
{
    IntersectInfo info;
    info.faceIndex = face;
    if (RayTriangle(o, d, ToD3(a), ToD3(b), ToD3(c), &info))
        hits.push_back(info);
}

// The result of the hits in face order: the first of the nearest is the nearest.
RayHit Collect(std::vector<IntersectInfo> hits)
{
    RayHit result;
    for (const IntersectInfo& info : hits)
        if (!result.hit || info.dist < result.nearest.dist) {
            result.nearest = info;
            result.hit = true;
        }
    result.all = std::move(hits);
    return result;
}

bool Finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double Component(const Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

RayHit IntersectEachFace(const Mesh& mesh, const Vec3& origin, const Vec3& direction)
{
    const D3 o = ToD3(origin);
    const D3 d = ToD3(direction);
    const uint16_t* idx = mesh.IndexData();
    std::vector<IntersectInfo> hits;
    for (uint32_t f = 0; f < mesh.GetNumFaces(); ++f)
        TestFace(o, d, f, mesh.Position(idx[f * 3]), mesh.Position(idx[f * 3 + 1]),
            mesh.Position(idx[f * 3 + 2]), hits);
    return Collect(std::move(hits));
}

RayHit Intersect(const Mesh& mesh, const Vec3& origin, const Vec3& direction)
{
    if (mesh.GetNumFaces() < kTreeFaces)
        return IntersectEachFace(mesh, origin, direction);
    return mesh.RayTree().Intersect(origin, direction);
}

RayMeshTree::RayMeshTree(const Mesh& mesh)
{
    const uint16_t* idx = mesh.IndexData();
    faces_.resize(mesh.GetNumFaces());
    for (uint32_t f = 0; f < mesh.GetNumFaces(); ++f)
        for (int k = 0; k < 3; ++k)
            faces_[f].corners[k] = mesh.Position(idx[f * 3 + k]);
    order_.resize(faces_.size());
    boxes_.resize(faces_.size());
    centres_.resize(faces_.size());
    for (uint32_t f = 0; f < order_.size(); ++f) {
        order_[f] = f;
        const Vec3* c = faces_[f].corners;
        for (const Vec3& corner : faces_[f].corners)
            boxes_[f].Add(corner);
        for (int axis = 0; axis < 3; ++axis)
            centres_[f][axis] = Component(c[0], axis) + Component(c[1], axis) + Component(c[2], axis);
    }
    if (!faces_.empty())
        Build(0, static_cast<uint32_t>(faces_.size()), 0);
    boxes_ = {};
    centres_ = {};
}

uint32_t RayMeshTree::Build(uint32_t first, uint32_t count, uint32_t depth)
{
    const uint32_t index = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    Box bounds;
    Box centres;
    for (uint32_t i = first; i < first + count; ++i) {
        bounds.Add(boxes_[order_[i]]);
        for (int axis = 0; axis < 3; ++axis) {
            const double c = centres_[order_[i]][axis];
            centres.low[axis] = std::min(centres.low[axis], c);
            centres.high[axis] = std::max(centres.high[axis], c);
        }
    }
    Node node;
    for (int axis = 0; axis < 3; ++axis) {
        node.low[axis] = bounds.low[axis];
        node.high[axis] = bounds.high[axis];
        node.size
            += std::fabs(0.5 * (bounds.low[axis] + bounds.high[axis])) + bounds.high[axis] - bounds.low[axis];
    }
    const std::optional<Split> split
        = count > kLeafFaces && depth < kMaxDepth ? BestSplit(first, count, bounds, centres) : std::nullopt;
    if (!split) {
        node.first = first;
        node.count = count;
        nodes_[index] = node;
        return index;
    }
    const auto begin = order_.begin() + first;
    auto middle = std::partition(
        begin, begin + count, [&](uint32_t f) { return centres_[f][split->axis] < split->at; });
    uint32_t left = static_cast<uint32_t>(middle - begin);
    if (left == 0 || left == count) {
        // Centres too close for the bins: halves at the middle face.
        left = count / 2;
        std::nth_element(begin, begin + left, begin + count,
            [&](uint32_t a, uint32_t b) { return centres_[a][split->axis] < centres_[b][split->axis]; });
    }
    Build(first, left, depth + 1);
    node.second = Build(first + left, count - left, depth + 1);
    nodes_[index] = node;
    return index;
}

std::optional<RayMeshTree::Split> RayMeshTree::BestSplit(
    uint32_t first, uint32_t count, const Box& bounds, const Box& centres) const
{
    // Binned surface-area costs: a split is worth it when the faces' boxes on both sides, each
    // weighted by its share of the node's surface, cost less than testing every face here.
    std::optional<Split> best;
    if (count > kMaxLeafFaces && count < kBinnedFaces)
        return MiddleSplit(centres);
    double bestCost = count <= kMaxLeafFaces ? count * bounds.Area() : HUGE_VAL;
    Box boxes[3][kBins];
    uint32_t counts[3][kBins] = {};
    double scale[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double extent = centres.high[axis] - centres.low[axis];
        scale[axis] = extent > 0 ? kBins / extent : 0.0;
    }
    for (uint32_t i = first; i < first + count; ++i) {
        const uint32_t f = order_[i];
        for (int axis = 0; axis < 3; ++axis) {
            const int b = std::min(
                kBins - 1, static_cast<int>((centres_[f][axis] - centres.low[axis]) * scale[axis]));
            ++counts[axis][b];
            boxes[axis][b].Add(boxes_[f]);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (scale[axis] == 0.0)
            continue;
        double rightArea[kBins];
        uint32_t rightCount[kBins];
        Box right;
        uint32_t n = 0;
        for (int b = kBins - 1; b > 0; --b) {
            right.Add(boxes[axis][b]);
            n += counts[axis][b];
            rightArea[b] = right.Area();
            rightCount[b] = n;
        }
        Box left;
        uint32_t m = 0;
        for (int b = 0; b < kBins - 1; ++b) {
            left.Add(boxes[axis][b]);
            m += counts[axis][b];
            if (m == 0 || rightCount[b + 1] == 0)
                continue;
            const double cost = m * left.Area() + rightCount[b + 1] * rightArea[b + 1];
            if (cost < bestCost) {
                bestCost = cost;
                best = Split { axis, centres.low[axis] + (b + 1) / scale[axis] };
            }
        }
    }
    if (!best && count > kMaxLeafFaces)
        return MiddleSplit(centres);
    return best;
}

std::optional<RayMeshTree::Split> RayMeshTree::MiddleSplit(const Box& centres)
{
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (centres.high[a] - centres.low[a] > centres.high[axis] - centres.low[axis])
            axis = a;
    if (!(centres.high[axis] > centres.low[axis]))
        return std::nullopt;
    return Split { axis, 0.5 * (centres.low[axis] + centres.high[axis]) };
}

bool RayMeshTree::Enters(const Node& node, const Ray& ray) const
{
    // The box widened by the reach; ray.size + node.size bounds the distance from the origin to
    // the box's centre plus the box's size, measured along the axes.
    const double reach = kBoxReach * (ray.size + node.size);
    double near = 0.0;
    double far = HUGE_VAL;
    for (int axis = 0; axis < 3; ++axis) {
        const double low = node.low[axis] - reach;
        const double high = node.high[axis] + reach;
        if (ray.direction[axis] == 0.0) {
            if (ray.origin[axis] < low || ray.origin[axis] > high)
                return false;
            continue;
        }
        double t1 = (low - ray.origin[axis]) * ray.inverse[axis];
        double t2 = (high - ray.origin[axis]) * ray.inverse[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far)
            return false;
    }
    return true;
}

RayHit RayMeshTree::Intersect(const Vec3& origin, const Vec3& direction) const
{
    std::vector<IntersectInfo> hits;
    // The boxes of a ray that is not finite tell nothing: every face is tested.
    const bool cull = Finite(origin) && Finite(direction);
    const D3 o = ToD3(origin);
    const D3 d = ToD3(direction);
    Ray ray { { o.x, o.y, o.z }, { d.x, d.y, d.z }, {}, std::fabs(o.x) + std::fabs(o.y) + std::fabs(o.z) };
    for (int axis = 0; axis < 3; ++axis)
        ray.inverse[axis] = ray.direction[axis] != 0.0 ? 1.0 / ray.direction[axis] : 0.0;
    std::array<uint32_t, kMaxDepth + 1> stack;
    std::size_t depth = 0;
    if (!nodes_.empty())
        stack[depth++] = 0;
    while (depth > 0) {
        const uint32_t index = stack[--depth];
        const Node& node = nodes_[index];
        if (cull && !Enters(node, ray))
            continue;
        if (node.count == 0) {
            stack[depth++] = node.second;
            stack[depth++] = index + 1;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            const Face& face = faces_[order_[i]];
            TestFace(o, d, order_[i], face.corners[0], face.corners[1], face.corners[2], hits);
        }
    }
    std::sort(hits.begin(), hits.end(),
        [](const IntersectInfo& a, const IntersectInfo& b) { return a.faceIndex < b.faceIndex; });
    return Collect(std::move(hits));
}

} // namespace dx
