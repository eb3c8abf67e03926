// Open fields: rolling ground in a ring of cliffs, a dirt road, trees and boulders, and
// a ruin on a raised floor with steps or a plateau with ramps.
#include "stage_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace xrig {

namespace {

// Feeds full turns (2 * kPi) to the waves and eighth turns to LowestUnder.
constexpr float kPi = 3.14159265f;
constexpr int kCells = 24;
constexpr float kEdgeRise = 130; // the ground rises toward the cliffs over this distance
constexpr float kRoadHalfWidth = 22;

// Eases from 0 to 1 with zero slope at both ends, so a blend built on it leaves no crease in the
// ground. A t of 0.25 gives 0.0625 * 2.5, about 0.16; values outside 0..1 are clamped first.
float Smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A round area kept clear: obstacles stay out of it; flat ones also level the ground.
struct Clearing {
    // The radius is that of the flat part; Height fades a level clearing out over 70 more units.
    // The height stays 0 until Build fills it in.
    float x, z, radius;
    bool level;
    float height = 0;
};

// A circle on the ground plan that later placements and floor samples keep away from.
struct Obstacle {
    float x, z, radius;
};

// Builds one field. Style, random stream and kit are held by reference and must outlive the
// builder. Everything draws from the one stream, so adding, removing or moving a single draw
// changes whatever is laid out after it for the same seed.
class FieldBuilder {
public:
    FieldBuilder(
        const FieldStyle& style, float size, const RowFamily& family, StageRandom& random, StageKit& kit)
        : style_(style)
        , half_(size * 0.5f)
        , family_(family)
        , random_(random)
        , kit_(kit)
    {
        // Four waves, each 380 to 720 units long with its own phase; RollingHeight mixes them.
        for (int i = 0; i < 4; ++i) {
            wavelength_[i] = random_.Range(380, 720);
            phase_[i] = random_.Range(0, 2 * kPi);
        }
        roadPhase_ = random_.Range(0, 2 * kPi);
        // The swing is 6 to 14 percent of the side: about 50 to 116 units on a field 830 wide.
        roadSwing_ = random_.Range(0.06f, 0.14f) * size;
    }

    // The order matters. Clearings come before the ground because they shape it, and the ground
    // comes before whatever asks GroundHeight. Trees, rocks and the landmark must stand before
    // SampleGround, which leaves them out, and samples must exist before ChooseSpots picks from
    // them.
    void Build()
    {
        // A fifth of the side in from the south edge: z = -249 when the half side is 415.
        start_ = { 0, 0, -half_ * 0.6f };
        clearings_.push_back({ start_.x, start_.z, 90, true });
        PlaceLandmark();
        // Levels come from the raw waves at each centre, not from Height, so one clearing's level
        // does not depend on another's.
        for (Clearing& c : clearings_)
            c.height = c.level ? RollingHeight(c.x, c.z) : 0;
        BuildGround();
        BuildCliffs();
        PlaceTrees();
        PlaceRocks();
        BuildLandmark();
        SampleGround();
        kit_.Start({ start_.x, GroundHeight(start_.x, start_.z), start_.z });
        ChooseSpots();
    }

private:
    // The road's centre line: 1.3 sine waves over the length of the field. Subtracting the sine at
    // the start's z makes the result 0 there, so the road runs through the start, whose x is 0.
    float RoadX(float z) const
    {
        const float f = 2 * kPi * 1.3f / (half_ * 2);
        return roadSwing_ * (std::sin(z * f + roadPhase_) - std::sin(start_.z * f + roadPhase_));
    }

    // The ground before clearings: waves of several lengths, rising toward the cliffs.
    float RollingHeight(float x, float z) const
    {
        auto wave
            = [&](int i, float along) { return std::sin(along * 2 * kPi / wavelength_[i] + phase_[i]); };
        // The weights add up to 1, so h stays within -1 and 1 and the amplitude bounds the waves.
        float h
            = 0.5f * wave(0, x) * wave(1, z) + 0.3f * wave(2, x * 0.7f + z) + 0.2f * wave(3, x - z * 0.6f);
        // Distance to the nearest edge. The rise is 0 from 130 units inward and 1 at the edge;
        // squared, it starts gently and adds at most 0.9 amplitudes.
        const float edge = half_ - std::max(std::fabs(x), std::fabs(z));
        const float rise = std::max(0.0f, 1.0f - edge / kEdgeRise);
        return style_.amplitude * (h + 0.9f * rise * rise);
    }

    // The final ground: the waves pulled toward each level clearing's height. Clearings apply in
    // list order, so where two overlap the later one wins; the landmark, added last, keeps its
    // floor level.
    float Height(float x, float z) const
    {
        float h = RollingHeight(x, z);
        for (const Clearing& c : clearings_) {
            if (!c.level)
                continue;
            const float d = std::hypot(x - c.x, z - c.z);
            // The weight is 1 up to the radius and 0 from 70 beyond it. For the start's radius of
            // 90, a point 125 away gives 35 / 70 = 0.5, so it lies halfway between wave and level.
            h += (c.height - h) * Smooth((c.radius + 70 - d) / 70);
        }
        return h;
    }

    // The cell count is fixed, so cells grow with the field: about 35 units at a side of 830, 83
    // at 2000.
    float Cell() const { return half_ * 2 / kCells; }
    // Rows run along x, one after another in z, with kCells + 1 vertices each, as BuildGround
    // writes them. It needs heights_ filled.
    float GridHeight(int i, int k) const { return heights_[k * (kCells + 1) + i]; }

    // The ground's height on its mesh: each cell is two triangles split from its first
    // corner to the opposite one.
    float GroundHeight(float x, float z) const
    {
        const float cell = Cell();
        const float fx = (x + half_) / cell, fz = (z + half_) / cell;
        // Only the cell index is clamped. At the far edge fx is 24, so i becomes 23 and u 1, which
        // lands exactly on the last vertex; points outside continue the slope of the border cell.
        const int i = std::clamp(static_cast<int>(fx), 0, kCells - 1),
                  k = std::clamp(static_cast<int>(fz), 0, kCells - 1);
        const float u = fx - i, v = fz - k;
        const float h00 = GridHeight(i, k), h10 = GridHeight(i + 1, k), h01 = GridHeight(i, k + 1),
                    h11 = GridHeight(i + 1, k + 1);
        // The triangle with corners h00, h10 and h11; the other branch has h00, h01 and h11. Both
        // agree along the diagonal u = v, so the surface has no step there. The split must match
        // the one the mesh uses, or objects and samples would leave the ground.
        if (u >= v)
            return h00 + u * (h10 - h00) + v * (h11 - h10);
        return h00 + v * (h01 - h00) + u * (h11 - h01);
    }

    // The lowest of the centre and points 45 degrees apart on the rim. Objects based on it do not
    // hover on their downhill side.
    float LowestUnder(float x, float z, float radius) const
    {
        float low = GroundHeight(x, z);
        for (float a = 0; a < 2 * kPi; a += kPi / 4)
            low = std::min(low, GroundHeight(x + radius * std::cos(a), z + radius * std::sin(a)));
        return low;
    }

    void BuildGround()
    {
        const int ground = kit_.Material("ground", 48), road = kit_.Material("path", 48);
        // The reference points into the rig's shape list, so no other shape may be added while s
        // is in use.
        RigShape& s = kit_.Add(ShapeKind::Terrain, ground);
        s.a = { -half_, 0, -half_ };
        s.b = { half_, 0, half_ };
        s.cellsX = s.cellsZ = kCells;
        const float cell = Cell();
        for (int k = 0; k <= kCells; ++k)
            for (int i = 0; i <= kCells; ++i)
                s.heights.push_back(Height(-half_ + i * cell, -half_ + k * cell));
        for (int k = 0; k < kCells; ++k)
            for (int i = 0; i < kCells; ++i) {
                // A cell is judged by its centre. The window around the road is 44 units plus a
                // whole cell wide, so each row on the stretch gets at least one road cell and the
                // road has no gaps.
                const float x = -half_ + (i + 0.5f) * cell, z = -half_ + (k + 0.5f) * cell;
                const bool onRoad
                    = std::fabs(x - RoadX(z)) < kRoadHalfWidth + cell * 0.5f && OnRoadStretch(z);
                // Cells off the road carry -1 instead of an index; the shape itself was added with
                // the ground material.
                s.cellMaterials.push_back(onRoad ? road : -1);
            }
        // Copied here because the next Add may move the shapes and leave s dangling.
        heights_ = s.heights;
    }

    // From 60 units behind the start to where the ground begins to rise in the north. Painting and
    // Free share this test, so obstacles keep off the same stretch.
    bool OnRoadStretch(float z) const { return z > start_.z - 60 && z < half_ - kEdgeRise; }

    // Rock walls facing in along the four edges, from below the ground to well above it,
    // and the tops of the cliffs beyond them.
    void BuildCliffs()
    {
        const int rock = kit_.Material("rock", 56), top = kit_.Material("ground", 48);
        const float cell = Cell(), out = 260;
        // Crest heights around the rim, one a grid vertex, shared where two edges meet.
        std::vector<float> crest(kCells * 4);
        // The ground reaches at most 1.9 amplitudes at the rim. With at least 55 added to 1.4
        // amplitudes, crests stay above it for amplitudes below 110.
        for (float& c : crest)
            c = style_.amplitude * 1.4f + random_.Range(55, 80);
        // The modulo closes the ring: edge 3, vertex 24 is entry 96, which wraps to entry 0, the
        // first corner of edge 0.
        auto crestAt = [&](int e, int i) { return crest[(e * kCells + i) % crest.size()]; };
        struct Edge {
            float x0, z0, dx, dz, nx, nz; // start, step along, inward normal
        };
        // The edges run around the rim, each starting at the corner where the one before ends. The
        // shared crests and the corner squares depend on that order.
        const Edge edges[4] = { { -half_, -half_, cell, 0, 0, 1 }, { half_, -half_, 0, cell, -1, 0 },
            { half_, half_, -cell, 0, 0, -1 }, { -half_, half_, 0, -cell, 1, 0 } };
        for (int e = 0; e < 4; ++e) {
            const Edge& g = edges[e];
            for (int i = 0; i < kCells; ++i) {
                const float x0 = g.x0 + g.dx * i, z0 = g.z0 + g.dz * i, x1 = x0 + g.dx, z1 = z0 + g.dz;
                const float t0 = crestAt(e, i), t1 = crestAt(e, i + 1);
                // Wall feet sit 12 below the grid vertices. The mesh is straight between those, so
                // no gap opens under a wall.
                const float b0 = GroundHeight(x0, z0) - 12, b1 = GroundHeight(x1, z1) - 12;
                kit_.Panel(rock, { { x0, b0, z0 }, { x1, b1, z1 }, { x1, t1, z1 }, { x0, t0, z0 } },
                    { g.nx, 0, g.nz });
                const float ox = -g.nx * out, oz = -g.nz * out;
                kit_.Panel(top,
                    { { x0, t0, z0 }, { x1, t1, z1 }, { x1 + ox, t1, z1 + oz }, { x0 + ox, t0, z0 + oz } },
                    { 0, 1, 0 });
            }
            // The square beyond the corner where this edge ends.
            const float cx = g.x0 + g.dx * kCells, cz = g.z0 + g.dz * kCells;
            const float t = crestAt(e, kCells);
            const float ax = -g.nx * out, az = -g.nz * out; // outward of this edge
            // The corner square spans the outward directions of both edges. Edge 0 ends at (half,
            // -half) and the square goes 260 toward -z and 260 toward +x, filling the hole between
            // the two rims.
            const Edge& next = edges[(e + 1) % 4];
            const float bx = -next.nx * out, bz = -next.nz * out;
            kit_.Panel(top,
                { { cx, t, cz }, { cx + ax, t, cz + az }, { cx + ax + bx, t, cz + az + bz },
                    { cx + bx, t, cz + bz } },
                { 0, 1, 0 });
        }
    }

    // Whether a circle fits clear of cliffs, road, clearings and earlier obstacles. Each test adds
    // its own gap to the radius: two trees of radius 6 need 6 + 6 + 24 = 36 units between centres.
    // Clearings block whether level or not.
    bool Free(float x, float z, float radius) const
    {
        const float edge = half_ - std::max(std::fabs(x), std::fabs(z));
        if (edge < radius + 40)
            return false;
        if (std::fabs(x - RoadX(z)) < kRoadHalfWidth + radius + 6 && OnRoadStretch(z))
            return false;
        for (const Clearing& c : clearings_)
            if (std::hypot(x - c.x, z - c.z) < c.radius + radius + 10)
                return false;
        for (const Obstacle& o : obstacles_)
            if (std::hypot(x - o.x, z - o.z) < o.radius + radius + 24)
                return false;
        return true;
    }

    // Places up to `count` things of the radius at free places; calls put(x, z) for each.
    template <typename Put> void Scatter(int count, float radius, Put&& put)
    {
        // At most 40 tries per thing, so a crowded field ends up with fewer of them instead of
        // looping on. What put draws shifts the positions tried afterwards.
        for (int placed = 0, tries = 0; placed < count && tries < count * 40; ++tries) {
            const float x = random_.Range(-half_, half_), z = random_.Range(-half_, half_);
            if (!Free(x, z, radius))
                continue;
            obstacles_.push_back({ x, z, radius });
            put(x, z);
            ++placed;
        }
    }

    // Density times area, scaled by 0.35 and rounded. At a side of 830 a density of 0.75 gives
    // 0.75 * 68.89 * 0.35, about 18.
    int CountFor(float perHundredSquared) const
    {
        const float hundreds = half_ * 2 / 100;
        return static_cast<int>(perHundredSquared * hundreds * hundreds * 0.35f + 0.5f);
    }

    void PlaceTrees()
    {
        const int bark = kit_.Material("bark", 24), leaves = kit_.Material("leaves", 32);
        Scatter(CountFor(style_.trees), 6, [&](float x, float z) {
            // The foot goes 3 below the lowest ground around it. The trunk is built 4 longer than
            // its nominal height so that it ends inside the crown.
            const float base = LowestUnder(x, z, 6) - 3, trunk = random_.Range(30, 38);
            kit_.Cylinder(bark, { x, base, z }, random_.Range(4, 5.5f), trunk + 4, 6);
            if (random_.Chance(style_.pines)) {
                const float r = random_.Range(15, 20);
                kit_.Cone(leaves, { x, base + trunk - 4, z }, { x, base + trunk + 30, z }, r, 0, 6);
                // The upper cone starts 14 below the tip of the lower one, so the two overlap.
                kit_.Cone(leaves, { x, base + trunk + 16, z }, { x, base + trunk + 50, z }, r * 0.7f, 0, 6);
            } else {
                const float r = random_.Range(18, 24);
                kit_.Sphere(leaves, { x, base + trunk + r * 0.55f, z }, { r, r * 0.8f, r }, 6);
            }
        });
    }

    void PlaceRocks()
    {
        const int rock = kit_.Material("rock", 56);
        Scatter(CountFor(style_.rocks), 22, [&](float x, float z) {
            // Braces evaluate from left to right, which fixes the order of the three draws. As
            // plain function arguments their order would be up to the compiler.
            const dx::Vec3 size { random_.Range(18, 44), random_.Range(10, 26), random_.Range(18, 44) };
            const float base = LowestUnder(x, z, 22) - 6;
            // The extra 6 is the buried part. With the lowest ground at 5 and size.y 20, base is
            // -1, the centre 12 and the height 26, so the top is at 25, which is 20 above that
            // ground.
            kit_.Box(rock, { x, base + size.y * 0.5f + 3, z }, { size.x, size.y + 6, size.z },
                random_.Range(0, 90));
        });
    }

    // A ruin (odd families) or a plateau (even ones) in the far half.
    void PlaceLandmark()
    {
        // The radius of 150 holds the ruin or plateau with its steps or ramps, so they stand on
        // level ground.
        landmark_
            = { random_.Range(-half_ * 0.3f, half_ * 0.3f), random_.Range(0, half_ * 0.35f), 150, true };
        clearings_.push_back(landmark_);
    }

    void BuildLandmark()
    {
        // Read back because Build set the height on the list's entry, not on this copy. It relies
        // on the landmark being the last clearing.
        landmark_ = clearings_.back();
        if (family_.family % 2 == 1)
            BuildRuin(landmark_.x, landmark_.z, landmark_.height);
        else
            BuildPlateau(landmark_.x, landmark_.z, landmark_.height);
    }

    // A stone floor 10 high with steps up from the south and broken pillars at its corners.
    void BuildRuin(float x, float z, float level)
    {
        const int stone = kit_.Material("stone", 40);
        const float w = 110, d = 90, top = level + 10;
        // The footprint is symmetric in z, so ground samples also stay off the strip opposite the
        // steps.
        footprint_ = { x, z, w / 2, d / 2 + 32 };
        // Reaches from 8 below the level to the floor's top, 18 in all, so the underside stays
        // hidden.
        kit_.Box(stone, { x, (level - 8 + top) * 0.5f, z }, { w, top - level + 8, d });
        kit_.Stairs(stone, { x - 22, level, z - d / 2 - 32 }, { x + 22, top, z - d / 2 }, 4, false);
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the side in x and bit 1 the side in z, each 12 in from the edge.
            const float px = x + ((k & 1) ? 1 : -1) * (w / 2 - 12),
                        pz = z + ((k & 2) ? 1 : -1) * (d / 2 - 12);
            kit_.Cylinder(stone, { px, top, pz }, 5.5f, random_.Range(14, 40), 8);
            // Recorded before SampleTop runs, which skips points close to a pillar.
            ruinPillars_.push_back({ px, pz, 5.5f });
        }
        SampleTop(x - w / 2, z - d / 2, x + w / 2, z + d / 2, top);
        // Two samples on each step, at mid-depth: steps are 2.5 high and 8 deep, so the first has
        // height level + 2.5 and lies 4 in from the foot.
        for (int s = 0; s < 4; ++s)
            for (float sx : { x - 12, x + 12 })
                kit_.Sample(sx, level + 2.5f * (s + 1), z - d / 2 - 32 + 8 * s + 4);
    }

    // A raised floor 12 high with a ramp up on its south and its north side.
    void BuildPlateau(float x, float z, float level)
    {
        const int stone = kit_.Material("rock", 56), ramp = kit_.Material("path", 40);
        const float w = 150, d = 100, top = level + 12, run = 64, half = 22;
        footprint_ = { x, z, w / 2, d / 2 + run };
        kit_.Box(stone, { x, (level - 8 + top) * 0.5f, z }, { w, top - level + 8, d });
        for (float side : { -1.0f, 1.0f }) {
            RigShape& r = kit_.Add(ShapeKind::Ramp, ramp);
            // Side -1 is the south and 1 the north; the foot lies 64 out from the floor's edge.
            const float edge = z + side * d / 2, foot = edge + side * run;
            // Corner a is at the foot and b at the top, so on the north side a.z is greater than
            // b.z: the order carries the direction of the climb.
            r.a = { x - half, level, foot };
            r.b = { x + half, top, edge };
            for (int s = 1; s < 8; ++s) {
                // Seven samples up the middle, leaving out both ends. At t = 0.25 the sample is 3
                // above the level and 16 in from the foot.
                const float t = s / 8.0f;
                kit_.Sample(x, level + (top - level) * t, foot + (edge - foot) * t);
            }
        }
        SampleTop(x - w / 2, z - d / 2, x + w / 2, z + d / 2, top);
    }

    void SampleTop(float x0, float z0, float x1, float z1, float y)
    {
        // A 20 unit grid, 10 in from the edges. The ruin's 110 by 90 floor gives 5 by 4 points,
        // and its pillars take the four corner ones; a plateau has no pillars and keeps its whole
        // grid.
        for (float x = x0 + 10; x <= x1 - 10; x += 20)
            for (float z = z0 + 10; z <= z1 - 10; z += 20) {
                bool clear = true;
                for (const Obstacle& p : ruinPillars_)
                    clear = clear && std::hypot(x - p.x, z - p.z) > p.radius + 10;
                if (clear)
                    kit_.Sample(x, y, z);
            }
    }

    void SampleGround()
    {
        const float margin = 50;
        for (float x = -half_ + margin; x <= half_ - margin; x += 40)
            for (float z = -half_ + margin; z <= half_ - margin; z += 40) {
                // Clear if outside the landmark's rectangle on either axis. The ground there lies
                // under the landmark, which added samples of its own.
                bool clear = std::fabs(x - footprint_.x) > footprint_.halfX + 14
                    || std::fabs(z - footprint_.z) > footprint_.halfZ + 14;
                for (const Obstacle& o : obstacles_)
                    clear = clear && std::hypot(x - o.x, z - o.z) > o.radius + 14;
                if (clear)
                    kit_.Sample(x, GroundHeight(x, z), z);
            }
    }

    // Places for characters: far from the start, spread over the field.
    void ChooseSpots()
    {
        std::vector<dx::Vec3> chosen;
        const std::vector<dx::Vec3>& samples = kit_.rig().samples;
        // Each round takes the sample whose nearest chosen spot is farthest away, which spreads
        // the spots out.
        for (int n = 0; n < 8; ++n) {
            float best = -1;
            dx::Vec3 pick;
            for (const dx::Vec3& s : samples) {
                if (std::hypot(s.x - start_.x, s.z - start_.z) < 220)
                    continue;
                // With nothing chosen yet each candidate keeps this value, and the strict
                // comparison below then takes the first one in the list.
                float nearest = 1e9f;
                for (const dx::Vec3& c : chosen)
                    nearest = std::min(nearest, std::hypot(s.x - c.x, s.z - c.z));
                if (nearest > best) {
                    best = nearest;
                    pick = s;
                }
            }
            // Still -1 only when no sample is at least 220 from the start; the stage then gets no
            // spots.
            if (best < 0)
                break;
            chosen.push_back(pick);
            kit_.Spot(pick);
        }
    }

    const FieldStyle& style_;
    float half_;
    RowFamily family_;
    StageRandom& random_;
    StageKit& kit_;
    float wavelength_[4] = {}, phase_[4] = {};
    float roadPhase_ = 0, roadSwing_ = 0;
    dx::Vec3 start_;
    Clearing landmark_ {};
    // A centre and half extents, set by BuildRuin or BuildPlateau.
    struct {
        float x = 0, z = 0, halfX = 0, halfZ = 0;
    } footprint_; // the landmark with its steps or ramps
    std::vector<Clearing> clearings_;
    std::vector<Obstacle> obstacles_;
    std::vector<Obstacle> ruinPillars_;
    // The mesh's vertex heights, which GroundHeight reads.
    std::vector<float> heights_;
};

} // namespace

void GenerateField(
    const FieldStyle& style, float size, const RowFamily& family, StageRandom& random, StageKit& kit)
{
    FieldBuilder(style, size, family, random, kit).Build();
}

} // namespace xrig
