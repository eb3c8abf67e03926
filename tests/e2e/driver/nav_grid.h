#pragma once

#include "platform/d3dx/math.h"

#include <cstdint>
#include <memory>
#include <vector>

class cBase;

// The floor of a stage as a walking character can cross it, sampled from the stage's own mesh
// with the field's ray test (IntersectRayMesh): a point on a square grid wherever a ray dropped
// from above the stage meets an upward face (every floor under another is found too), joined to
// each of its eight neighbours when the step up is one the floor pass lifts the character over
// (a little less than its centre height) and a ray from its centre toward the neighbour, as the wall pass
// casts them, meets no face on the way. Stepping down is always allowed, so a ledge is crossed
// one way. Paths are A* over these points; points next to a wall cost more, so that paths keep
// off the walls where they can.
namespace e2e {

class NavGrid {
public:
    // Points this far apart on the grid.
    static constexpr float kSpacing = 4.0f;

    // The floor of `stage` (a map object of the field, with its mesh) for a character whose
    // centre stands `height` above its feet.
    NavGrid(const cBase& stage, float height);

    std::size_t PointCount() const { return points_.size(); }
    // What its points and columns take of the heap.
    std::size_t Bytes() const
    {
        return points_.capacity() * sizeof(FloorPoint) + first_.capacity() * sizeof(std::int32_t);
    }
    // Each grid made has its own number, so that a grid made at a freed one's address is told
    // apart from it.
    std::uint64_t Serial() const { return serial_; }

    // The floor points from the one nearest `from` to the one nearest `to`, both included, or to
    // the point nearest that one that a way leads to, when it is near; empty when either has no
    // point near it or no way leads near it.
    std::vector<dx::Vec4> FindPath(const dx::Vec4& from, const dx::Vec4& to) const;

    // The floor point nearest the place (on its column or a few around it, the one nearest
    // in height) that leads somewhere, -1 when there is none within a few points.
    int NearestPoint(const dx::Vec4& place) const;

    dx::Vec4 Point(int index) const;

private:
    struct FloorPoint {
        float x, y, z;
        int column;
        bool byWall = false;
        // The points it leads to, -1 for none, one per direction of kSteps.
        std::int32_t next[8];
    };

    void SampleFloors(const cBase& stage);
    void JoinNeighbours(const cBase& stage, float height);
    int ColumnOf(int i, int k) const { return k * columnsX_ + i; }

    std::uint64_t serial_;
    float minX_ = 0, minZ_ = 0;
    int columnsX_ = 0, columnsZ_ = 0;
    std::vector<FloorPoint> points_;
    // Per column, the range of its points in points_ (from first_[c] to first_[c + 1]).
    std::vector<std::int32_t> first_;
};

// The grid of the current field's stage for the player, built on first use and kept until
// another stage is walked on; null outside a field, without a stage or a player.
const NavGrid* CurrentNavGrid();
// What the grid kept now takes of the heap (0 without one).
std::size_t KeptNavGridBytes();

} // namespace e2e
