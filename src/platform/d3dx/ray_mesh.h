#pragma once

#include "platform/d3dx/math.h"
#include "platform/d3dx/mesh.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dx {

struct IntersectInfo {
    uint32_t faceIndex = 0;
    float u = 0; // the hit is v0 + u (v1 - v0) + v (v2 - v0)
    float v = 0;
    float dist = 0; // in lengths of the ray's direction
};

struct RayHit {
    bool hit = false;
    IntersectInfo nearest; // the smallest distance; of two faces as near, the first
    std::vector<IntersectInfo> all; // every hit in face order; empty without a hit
};

// Tests the ray origin + t * direction (t >= 0) against every face of the mesh, both sides; a
// ray parallel to a face (within about 1e-9 radians) misses it. The direction need not be unit
// length: distances count its lengths. Large meshes are searched through their ray tree
// (Mesh::RayTree), with the same result.
RayHit Intersect(const Mesh& mesh, const Vec3& origin, const Vec3& direction);

// The same test, face after face: what the tree must find.
RayHit IntersectEachFace(const Mesh& mesh, const Vec3& origin, const Vec3& direction);

// The faces of a mesh in a tree of boxes around them (split at the middle face along the widest
// spread of their centres; a node 63 levels deep keeps all its faces), so that a ray tests only
// the faces whose boxes it comes near. A box is passed by only when the ray misses it by more
// than the rounding of a face test could allow, and every face of a box it enters is tested
// exactly as IntersectEachFace tests it: the result is the same, bit for bit. A copy of the
// faces is kept; the tree does not follow later changes of the mesh.
class RayMeshTree {
public:
    explicit RayMeshTree(const Mesh& mesh);

    // IntersectEachFace's result.
    RayHit Intersect(const Vec3& origin, const Vec3& direction) const;

    std::size_t NodeCount() const { return nodes_.size(); }

private:
    struct Node {
        double low[3];
        double high[3];
        double size = 0; // the distance of the centre from the origin and the extents, added up
        uint32_t first = 0; // a leaf's first entry of order_
        uint32_t count = 0; // a leaf's faces; 0 for a node with two children
        uint32_t second = 0; // the second child (the first follows the node)
    };
    struct Face {
        Vec3 corners[3];
    };
    struct Box {
        double low[3] = { HUGE_VAL, HUGE_VAL, HUGE_VAL };
        double high[3] = { -HUGE_VAL, -HUGE_VAL, -HUGE_VAL };
        void Add(const Vec3& p)
        {
            const double c[3] = { p.x, p.y, p.z };
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = c[axis] < low[axis] ? c[axis] : low[axis];
                high[axis] = c[axis] > high[axis] ? c[axis] : high[axis];
            }
        }
        void Add(const Box& b)
        {
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = b.low[axis] < low[axis] ? b.low[axis] : low[axis];
                high[axis] = b.high[axis] > high[axis] ? b.high[axis] : high[axis];
            }
        }
        double Area() const // 0 for an empty box
        {
            if (!(high[0] >= low[0]))
                return 0.0;
            const double x = high[0] - low[0], y = high[1] - low[1], z = high[2] - low[2];
            return 2.0 * (x * y + y * z + z * x);
        }
    };
    struct Split {
        int axis;
        double at; // faces whose centre (the sum of the corners) lies below go first
    };
    struct Ray {
        double origin[3];
        double direction[3];
        double inverse[3]; // 0 where the direction is
        double size; // the origin's coordinates added up, in magnitude
    };

    uint32_t Build(uint32_t first, uint32_t count, uint32_t depth);
    std::optional<Split> BestSplit(
        uint32_t first, uint32_t count, const Box& bounds, const Box& centres) const;
    static std::optional<Split> MiddleSplit(const Box& centres);
    bool Enters(const Node& node, const Ray& ray) const;

    std::vector<Face> faces_; // in face order
    std::vector<uint32_t> order_; // face numbers, leaf after leaf
    std::vector<Node> nodes_;
    // While building: each face's box and centre (the sum of its corners).
    std::vector<Box> boxes_;
    std::vector<std::array<double, 3>> centres_;
};

} // namespace dx
