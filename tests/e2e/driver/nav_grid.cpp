#include "nav_grid.h"

#include "game_view.h"
#include "graphics/mesh_object.h"
#include "scenes/field_scene.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <queue>
#include <string>
#include <utility>

namespace e2e {
namespace {

// The eight neighbours, by column offset.
constexpr int kSteps[8][2]
    = { { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 }, { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 } };
constexpr dx::Vec4 kNoTurn { 0, 0, 0, 1 };
// The step up that a path takes stays this far below the centre height: the floor pass lifts
// a character onto any floor that its downward ray from the centre meets within that height,
// after the frame's fall.
constexpr float kStepUpMargin = 0.5f;
// A path drops from a ledge at most this far.
constexpr float kMaxDrop = 40.0f;
// Floors of one column nearer than this in height are one floor (faces lying on each other).
constexpr float kSameFloor = 1.0f;
// A point whose centre-height ray meets a face within the centre height, in any of the eight
// directions, lies by a wall; walking over it costs this many times its length.
constexpr float kByWallCost = 3.0f;
// A path that cannot reach its goal ends at the point it reaches nearest the goal, when that
// is at most this far from it.
constexpr float kNearGoal = 24.0f;
// Floor points looked for this many columns around a place.
constexpr int kNearestReach = 3;

float Length(int di, int dk)
{
    return NavGrid::kSpacing * std::sqrt(static_cast<float>(di * di + dk * dk));
}

} // namespace

NavGrid::NavGrid(const cBase& stage, float height)
{
    static std::uint64_t made = 0;
    serial_ = ++made;
    SampleFloors(stage);
    JoinNeighbours(stage, height);
}

void NavGrid::SampleFloors(const cBase& stage)
{
    const dx::Mesh* mesh = MeshObject::Of(stage.mesh);
    if (!mesh || mesh->GetNumVertices() == 0)
        return;
    dx::Vec3 low = mesh->Position(0), high = low;
    for (std::uint32_t v = 1; v < mesh->GetNumVertices(); ++v) {
        const dx::Vec3 p = mesh->Position(v);
        low = { std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z) };
        high = { std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z) };
    }
    minX_ = stage.position.x + low.x;
    minZ_ = stage.position.z + low.z;
    columnsX_ = static_cast<int>((high.x - low.x) / kSpacing) + 1;
    columnsZ_ = static_cast<int>((high.z - low.z) / kSpacing) + 1;
    const float top = stage.position.y + high.y + 10.0f;
    const dx::Vec4 down { 0, -1, 0, 1 };
    first_.assign(static_cast<std::size_t>(columnsX_ * columnsZ_) + 1, 0);
    for (int k = 0; k < columnsZ_; ++k)
        for (int i = 0; i < columnsX_; ++i) {
            const int column = ColumnOf(i, k);
            first_[column] = static_cast<std::int32_t>(points_.size());
            dx::Vec4 origin { minX_ + i * kSpacing, top, minZ_ + k * kSpacing, 1.0f };
            float lastFloor = std::numeric_limits<float>::max();
            cPlane plane;
            float d = 0.0f;
            // Down through every face of the column: each upward one is a floor.
            while (IntersectRayMesh(plane, origin, down, kNoTurn, stage, &d)) {
                const float y = origin.y - d;
                // The floor pass lands a character on any face under it; a face turned down is
                // the underside of something.
                if (plane.normal.y >= 0.0f && lastFloor - y > kSameFloor) {
                    FloorPoint p { origin.x, y, origin.z, column, false, {} };
                    std::fill(std::begin(p.next), std::end(p.next), -1);
                    points_.push_back(p);
                    lastFloor = y;
                }
                origin.y = y - 0.01f;
            }
        }
    first_.back() = static_cast<std::int32_t>(points_.size());
    points_.shrink_to_fit();
}

void NavGrid::JoinNeighbours(const cBase& stage, float height)
{
    // Per point and direction, how far the ray from its centre runs before it meets a face.
    std::vector<std::array<float, 8>> clear(points_.size());
    for (std::size_t p = 0; p < points_.size(); ++p) {
        const FloorPoint& a = points_[p];
        const dx::Vec4 centre { a.x, a.y + height, a.z, 1.0f };
        for (int dir = 0; dir < 8; ++dir) {
            const float length = Length(kSteps[dir][0], kSteps[dir][1]);
            const dx::Vec4 along { kSteps[dir][0] * kSpacing / length, 0.0f,
                kSteps[dir][1] * kSpacing / length, 1.0f };
            cPlane plane;
            float d = 0.0f;
            clear[p][dir] = IntersectRayMesh(plane, centre, along, kNoTurn, stage, &d)
                ? d
                : std::numeric_limits<float>::max();
        }
    }
    const float stepUp = height - kStepUpMargin;
    for (std::size_t p = 0; p < points_.size(); ++p) {
        FloorPoint& a = points_[p];
        const int i = a.column % columnsX_, k = a.column / columnsX_;
        for (int dir = 0; dir < 8; ++dir) {
            const int di = kSteps[dir][0], dk = kSteps[dir][1];
            a.byWall = a.byWall || clear[p][dir] < height;
            // A face between the two points stops the walk.
            if (clear[p][dir] < Length(di, dk))
                continue;
            const int ni = i + di, nk = k + dk;
            if (ni < 0 || nk < 0 || ni >= columnsX_ || nk >= columnsZ_)
                continue;
            const int column = ColumnOf(ni, nk);
            // The walker lands on the highest floor below its centre there: the first face
            // that the floor pass's downward ray meets.
            int best = -1;
            for (int n = first_[column]; n < first_[column + 1]; ++n) {
                const float rise = points_[n].y - a.y;
                if (rise <= stepUp && rise >= -kMaxDrop && (best < 0 || points_[n].y > points_[best].y))
                    best = n;
            }
            // The wall pass pushes a walker back from a face within its centre height ahead of
            // it (a slope steeper than 45 degrees, a wall), so such a point is not entered
            // walking this way.
            a.next[dir] = best >= 0 && clear[best][dir] >= height ? best : -1;
        }
    }
}

dx::Vec4 NavGrid::Point(int index) const
{
    const FloorPoint& p = points_[static_cast<std::size_t>(index)];
    return { p.x, p.y, p.z, 1.0f };
}

int NavGrid::NearestPoint(const dx::Vec4& place) const
{
    if (points_.empty())
        return -1;
    const int ci = static_cast<int>(std::lround((place.x - minX_) / kSpacing));
    const int ck = static_cast<int>(std::lround((place.z - minZ_) / kSpacing));
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (int k = ck - kNearestReach; k <= ck + kNearestReach; ++k)
        for (int i = ci - kNearestReach; i <= ci + kNearestReach; ++i) {
            if (i < 0 || k < 0 || i >= columnsX_ || k >= columnsZ_)
                continue;
            const int column = ColumnOf(i, k);
            for (int n = first_[column]; n < first_[column + 1]; ++n) {
                const FloorPoint& p = points_[static_cast<std::size_t>(n)];
                // A point that leads nowhere (a face of a wall, the inside of a rock) is not
                // one to stand on.
                if (std::all_of(
                        std::begin(p.next), std::end(p.next), [](std::int32_t next) { return next < 0; }))
                    continue;
                const float dx = p.x - place.x, dz = p.z - place.z, dy = p.y - place.y;
                // A floor well above the place is one it does not stand on.
                const float score = dx * dx + dz * dz + dy * dy * (dy > 2.0f ? 16.0f : 4.0f);
                if (score < bestScore) {
                    bestScore = score;
                    best = n;
                }
            }
        }
    return best;
}

std::vector<dx::Vec4> NavGrid::FindPath(const dx::Vec4& from, const dx::Vec4& to) const
{
    const int start = NearestPoint(from), goal = NearestPoint(to);
    if (start < 0 || goal < 0)
        return {};
    const auto distance = [this](int a, int b) {
        const FloorPoint& p = points_[static_cast<std::size_t>(a)];
        const FloorPoint& q = points_[static_cast<std::size_t>(b)];
        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    };
    std::vector<float> cost(points_.size(), std::numeric_limits<float>::max());
    std::vector<std::int32_t> cameFrom(points_.size(), -1);
    using Entry = std::pair<float, int>; // estimated total, point
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const auto flat = [this, goal](int a) {
        const FloorPoint& p = points_[static_cast<std::size_t>(a)];
        const FloorPoint& q = points_[static_cast<std::size_t>(goal)];
        return std::hypot(p.x - q.x, p.z - q.z);
    };
    int end = start; // the point reached nearest the goal
    cost[start] = 0.0f;
    open.push({ distance(start, goal), start });
    while (!open.empty()) {
        const auto [estimate, at] = open.top();
        open.pop();
        if (estimate - distance(at, goal) > cost[at] + 1e-3f)
            continue; // a stale entry
        if (flat(at) < flat(end))
            end = at;
        if (at == goal)
            break;
        for (std::int32_t next : points_[static_cast<std::size_t>(at)].next) {
            if (next < 0)
                continue;
            const float step = distance(at, next) * (points_[next].byWall ? kByWallCost : 1.0f);
            if (cost[at] + step < cost[next]) {
                cost[next] = cost[at] + step;
                cameFrom[next] = at;
                open.push({ cost[next] + distance(next, goal), next });
            }
        }
    }
    if (flat(end) > kNearGoal)
        return {};
    std::vector<dx::Vec4> path;
    for (int at = end; at >= 0; at = at == start ? -1 : cameFrom[at])
        path.push_back(Point(at));
    std::reverse(path.begin(), path.end());
    return path;
}

namespace {

// Only the grid of the stage walked on last is kept: a grid is a few megabytes, and the soak's
// reading of the memory leaves out the one kept.
std::string keptKey;
std::unique_ptr<NavGrid> kept;

} // namespace

std::size_t KeptNavGridBytes()
{
    return kept ? kept->Bytes() : 0;
}

const NavGrid* CurrentNavGrid()
{
    const cFieldScene* field = Field();
    if (!field || !field->player || field->field.mapList.empty())
        return nullptr;
    const ObjectListEntry& entry = field->field.mapList[0];
    const auto* stage = dynamic_cast<const cMap*>(entry.object);
    if (!stage || !MeshObject::Of(stage->mesh))
        return nullptr;
    // A mesh freed and another made at its address would be the same stage loaded again.
    const dx::Mesh* mesh = MeshObject::Of(stage->mesh);
    const float height = field->player->height;
    const std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(mesh)) + " "
        + std::to_string(mesh->GetNumFaces()) + " " + std::to_string(mesh->GetNumVertices()) + " "
        + std::to_string(stage->position.x) + " " + std::to_string(stage->position.y) + " "
        + std::to_string(stage->position.z) + " " + std::to_string(height);
    if (!kept || key != keptKey) {
        kept.reset(); // the old grid goes before the new one is made
        kept = std::make_unique<NavGrid>(*stage, height);
        keptKey = key;
    }
    return kept.get();
}

} // namespace e2e
