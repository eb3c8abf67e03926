// Caves and dungeons: rooms on a grid joined by passages three tiles wide, some rooms a
// level higher with steps up the passages, pillars in the larger rooms, boulders, crates or
// crystals in their corners, walls facing the floors and the rock behind them.
#include "stage_generator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace xrig {

namespace {

constexpr float kTile = 20;
constexpr int kCellTiles = 10;
constexpr float kUpperLevel = 8;
constexpr float kRockTop = 36; // the top of the walls
constexpr float kDeepRock = -1; // the ground beyond the walls
constexpr float kWallFoot = 6; // walls reach below their floor

struct Room {
    int i0, k0, i1, k1; // tiles [i0, i1) x [k0, k1)
    float level;
    int CentreI() const { return (i0 + i1) / 2; }
    int CentreK() const { return (k0 + k1) / 2; }
    bool Contains(int i, int k) const { return i >= i0 && i < i1 && k >= k0 && k < k1; }
};

struct Tile {
    bool floor = false;
    bool passage = false; // carved by a passage (also where it crosses a room)
    bool room = false;
    bool decorated = false; // something stands on it
    bool heightSet = false;
    float height = 0;
};

class CaveBuilder {
public:
    CaveBuilder(const CaveStyle& style, int across, int deep, StageRandom& random, StageKit& kit)
        : style_(style)
        , across_(across)
        , deep_(deep)
        , width_(across * kCellTiles + 2)
        , depth_(deep * kCellTiles + 2)
        , tiles_(static_cast<size_t>(width_ * depth_))
        , random_(random)
        , kit_(kit)
    {
    }

    void Build()
    {
        PlaceRooms();
        for (const auto& [a, b] : Links())
            CarvePassage(rooms_[a], rooms_[b]);
        Decorate();
        BuildFloors();
        BuildWalls();
        BuildRock();
        Sample();
    }

private:
    Tile& At(int i, int k) { return tiles_[static_cast<size_t>(k * width_ + i)]; }
    const Tile& At(int i, int k) const { return tiles_[static_cast<size_t>(k * width_ + i)]; }
    bool Inside(int i, int k) const { return i >= 0 && k >= 0 && i < width_ && k < depth_; }
    bool FloorAt(int i, int k) const { return Inside(i, k) && At(i, k).floor; }
    float X(float i) const { return (i - width_ * 0.5f) * kTile; }
    float Z(float k) const { return (k - depth_ * 0.5f) * kTile; }

    void PlaceRooms()
    {
        for (int ck = 0; ck < deep_; ++ck)
            for (int ci = 0; ci < across_; ++ci) {
                const int w = random_.Between(5, 8), d = random_.Between(5, 8);
                const int i0 = 1 + ci * kCellTiles + random_.Between(1, kCellTiles - 1 - w);
                const int k0 = 1 + ck * kCellTiles + random_.Between(1, kCellTiles - 1 - d);
                const bool first = rooms_.empty();
                const float level = !first && random_.Chance(0.4f) ? kUpperLevel : 0;
                rooms_.push_back({ i0, k0, i0 + w, k0 + d, level });
                for (int k = k0; k < k0 + d; ++k)
                    for (int i = i0; i < i0 + w; ++i) {
                        Tile& t = At(i, k);
                        t.floor = t.room = t.heightSet = true;
                        t.height = level;
                    }
            }
    }

    // Pairs of neighbouring rooms: a tree that joins them all, from a random walk, and a few
    // more to make loops.
    std::vector<std::pair<int, int>> Links()
    {
        std::vector<std::pair<int, int>> links;
        std::vector<bool> seen(rooms_.size(), false);
        auto neighbours = [&](int r) {
            std::vector<int> n;
            const int ci = r % across_, ck = r / across_;
            if (ci > 0)
                n.push_back(r - 1);
            if (ci + 1 < across_)
                n.push_back(r + 1);
            if (ck > 0)
                n.push_back(r - across_);
            if (ck + 1 < deep_)
                n.push_back(r + across_);
            return n;
        };
        std::function<void(int)> visit = [&](int r) {
            seen[r] = true;
            std::vector<int> n = neighbours(r);
            for (size_t i = n.size(); i > 1; --i)
                std::swap(n[i - 1], n[random_.Next() % i]);
            for (int m : n)
                if (!seen[m]) {
                    links.push_back({ r, m });
                    visit(m);
                }
        };
        visit(0);
        for (int extra = 0, tries = 0; extra < style_.extraLinks && tries < 50; ++tries) {
            const int r = static_cast<int>(random_.Next() % rooms_.size());
            const std::vector<int> n = neighbours(r);
            const int m = n[random_.Next() % n.size()];
            if (std::find(links.begin(), links.end(), std::make_pair(r, m)) != links.end()
                || std::find(links.begin(), links.end(), std::make_pair(m, r)) != links.end())
                continue;
            links.push_back({ r, m });
            ++extra;
        }
        return links;
    }

    // A passage three tiles wide from the middle of one room to the middle of the other,
    // along one axis and then the other; where it leaves the rooms it climbs evenly from the
    // first room's level to the second's.
    void CarvePassage(const Room& a, const Room& b)
    {
        std::vector<std::pair<int, int>> line;
        int i = a.CentreI(), k = a.CentreK();
        const bool xFirst = random_.Chance(0.5f);
        auto stepTo = [&](int ti, int tk) {
            while (i != ti || k != tk) {
                i += (ti > i) - (ti < i);
                k += (tk > k) - (tk < k);
                line.push_back({ i, k });
            }
        };
        line.push_back({ i, k });
        if (xFirst) {
            stepTo(b.CentreI(), k);
            stepTo(i, b.CentreK());
        } else {
            stepTo(i, b.CentreK());
            stepTo(b.CentreI(), k);
        }
        std::vector<std::pair<int, int>> outside;
        for (auto [ti, tk] : line) {
            for (int dk = -1; dk <= 1; ++dk)
                for (int di = -1; di <= 1; ++di) {
                    Tile& t = At(ti + di, tk + dk);
                    t.floor = t.passage = true;
                }
            if (!At(ti, tk).room)
                outside.push_back({ ti, tk });
        }
        const float n = static_cast<float>(outside.size() + 1);
        for (size_t j = 0; j < outside.size(); ++j) {
            const float h = a.level + (b.level - a.level) * static_cast<float>(j + 1) / n;
            for (int dk = -1; dk <= 1; ++dk)
                for (int di = -1; di <= 1; ++di) {
                    Tile& t = At(outside[j].first + di, outside[j].second + dk);
                    if (!t.heightSet) {
                        t.height = std::round(h * 4) / 4;
                        t.heightSet = true;
                    }
                }
        }
    }

    bool NearPassage(int i, int k) const
    {
        for (int dk = -1; dk <= 1; ++dk)
            for (int di = -1; di <= 1; ++di)
                if (Inside(i + di, k + dk) && At(i + di, k + dk).passage)
                    return true;
        return false;
    }

    // Pillars of rock inside the larger rooms, and in the rooms' corners boulders, crates or
    // crystals.
    void Decorate()
    {
        const int stone = kit_.Material("stone", 24), crystal = kit_.Material("crystal", 24);
        for (const Room& r : rooms_) {
            if (r.i1 - r.i0 >= 7 && r.k1 - r.k0 >= 7)
                for (int c = 0; c < 4; ++c) {
                    const int i = (c & 1) ? r.i1 - 3 : r.i0 + 2, k = (c & 2) ? r.k1 - 3 : r.k0 + 2;
                    if (!NearPassage(i, k) && random_.Chance(0.75f))
                        At(i, k).floor = false;
                }
            for (int c = 0; c < 4; ++c) {
                const int i = (c & 1) ? r.i1 - 1 : r.i0, k = (c & 2) ? r.k1 - 1 : r.k0;
                Tile& t = At(i, k);
                if (t.passage || !t.floor || !random_.Chance(0.6f))
                    continue;
                t.decorated = true;
                const float x = X(i + 0.5f), z = Z(k + 0.5f), y = t.height;
                if (style_.crystals)
                    kit_.Cone(crystal, { x, y - 2, z },
                        { x + random_.Range(-3, 3), y + random_.Range(22, 34), z }, 7, 0, 5);
                else if (style_.crates)
                    kit_.Box(stone, { x, y + 6, z }, { 15, 16, 15 }, random_.Range(0, 30));
                else
                    kit_.Box(stone, { x, y + 4, z },
                        { random_.Range(12, 17), random_.Range(10, 18), random_.Range(12, 17) },
                        random_.Range(0, 90));
            }
        }
    }

    // Rectangles of tiles that pass `take`, grown along x and then z.
    void Rectangles(
        const std::function<bool(int, int)>& take, const std::function<void(int, int, int, int)>& emit)
    {
        std::vector<bool> used(tiles_.size(), false);
        for (int k = 0; k < depth_; ++k)
            for (int i = 0; i < width_; ++i) {
                if (used[k * width_ + i] || !take(i, k))
                    continue;
                int i1 = i + 1;
                while (i1 < width_ && !used[k * width_ + i1] && take(i1, k))
                    ++i1;
                int k1 = k + 1;
                for (bool grow = true; grow && k1 < depth_; k1 += grow) {
                    for (int x = i; x < i1 && grow; ++x)
                        grow = !used[k1 * width_ + x] && take(x, k1);
                }
                for (int z = k; z < k1; ++z)
                    for (int x = i; x < i1; ++x)
                        used[z * width_ + x] = true;
                emit(i, k, i1, k1);
            }
    }

    void BuildFloors()
    {
        const int roomFloor = kit_.Material("floor", 40), passageFloor = kit_.Material("path", 40);
        std::vector<std::pair<float, bool>> kinds;
        for (int k = 0; k < depth_; ++k)
            for (int i = 0; i < width_; ++i) {
                const Tile& t = At(i, k);
                if (!t.floor)
                    continue;
                const std::pair<float, bool> kind { t.height, t.room };
                if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                    kinds.push_back(kind);
            }
        // Named copies rather than a structured binding: clang 14 (the fuzz build) cannot
        // capture a binding in a lambda.
        for (const std::pair<float, bool>& kind : kinds) {
            const float height = kind.first;
            const bool room = kind.second;
            Rectangles(
                [&](int i, int k) {
                    const Tile& t = At(i, k);
                    return t.floor && t.height == height && t.room == room;
                },
                [&](int i0, int k0, int i1, int k1) {
                    kit_.Floor(room ? roomFloor : passageFloor, X(i0), Z(k0), X(i1), Z(k1), height);
                });
        }
    }

    // Along every tile edge between a floor and rock, a wall facing the floor up to the top of
    // the rock; between two floors of different heights, a riser facing the lower. Edges in a
    // row with the same span become one face.
    void BuildWalls()
    {
        const int wall = kit_.Material("wall", 40);
        struct Span {
            float bottom, top;
            bool riser;
            bool operator==(const Span& o) const
            {
                return bottom == o.bottom && top == o.top && riser == o.riser;
            }
        };
        // di, dk: the neighbour's side.
        const int dirs[4][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
        for (const auto& d : dirs) {
            const bool alongZ = d[0] != 0; // the edges of a +-x side run along z
            const int lines = alongZ ? width_ : depth_, run = alongZ ? depth_ : width_;
            for (int line = 0; line < lines; ++line) {
                std::vector<std::pair<int, Span>> spans; // position along the run, span
                for (int p = 0; p < run; ++p) {
                    const int i = alongZ ? line : p, k = alongZ ? p : line;
                    if (!FloorAt(i, k))
                        continue;
                    const float h = At(i, k).height;
                    const int ni = i + d[0], nk = k + d[1];
                    if (!FloorAt(ni, nk))
                        spans.push_back({ p, { h - kWallFoot, kRockTop, false } });
                    else if (At(ni, nk).height < h)
                        spans.push_back({ p, { At(ni, nk).height, h, true } });
                }
                for (size_t s = 0; s < spans.size();) {
                    size_t e = s + 1;
                    while (e < spans.size() && spans[e].first == spans[e - 1].first + 1
                        && spans[e].second == spans[s].second)
                        ++e;
                    const float from = static_cast<float>(spans[s].first),
                                to = static_cast<float>(spans[e - 1].first + 1);
                    const float edge = static_cast<float>(line) + (d[0] + d[1] > 0 ? 1.0f : 0.0f);
                    const Span& sp = spans[s].second;
                    const float toward = sp.riser ? 1.0f : -1.0f; // a riser faces the lower floor
                    const dx::Vec3 facing { toward * d[0], 0, toward * d[1] };
                    if (alongZ)
                        kit_.Panel(wall,
                            { { X(edge), sp.bottom, Z(from) }, { X(edge), sp.bottom, Z(to) },
                                { X(edge), sp.top, Z(to) }, { X(edge), sp.top, Z(from) } },
                            facing);
                    else
                        kit_.Panel(wall,
                            { { X(from), sp.bottom, Z(edge) }, { X(to), sp.bottom, Z(edge) },
                                { X(to), sp.top, Z(edge) }, { X(from), sp.top, Z(edge) } },
                            facing);
                    s = e;
                }
            }
        }
    }

    // A rock tile with floor on all four sides: a pillar.
    bool Pillar(int i, int k) const
    {
        return !At(i, k).floor && FloorAt(i - 1, k) && FloorAt(i + 1, k) && FloorAt(i, k - 1)
            && FloorAt(i, k + 1);
    }

    // The rock: pillars capped at the top of the walls, and low ground everywhere else beyond
    // the walls. The follow camera stands 38 above the player and some way behind, over the
    // rock behind the walls, which it must see through: the walls face the floors only, so from
    // behind they are not drawn, and the rock has no top at their height to hide the floor.
    void BuildRock()
    {
        const int rock = kit_.Material("rock", 56);
        Rectangles([&](int i, int k) { return Pillar(i, k); },
            [&](int i0, int k0, int i1, int k1) { kit_.Floor(rock, X(i0), Z(k0), X(i1), Z(k1), kRockTop); });
        Rectangles([&](int i, int k) { return !At(i, k).floor && !Pillar(i, k); },
            [&](int i0, int k0, int i1, int k1) { kit_.Floor(rock, X(i0), Z(k0), X(i1), Z(k1), kDeepRock); });
    }

    // Every free tile's middle, and the corners that four free tiles of one height share
    // (where floor rectangles meet); the start in the first room, a spot in each other.
    void Sample()
    {
        auto free = [&](int i, int k) { return FloorAt(i, k) && !At(i, k).decorated; };
        for (int k = 0; k < depth_; ++k)
            for (int i = 0; i < width_; ++i) {
                if (!free(i, k))
                    continue;
                const float h = At(i, k).height;
                kit_.Sample(X(i + 0.5f), h, Z(k + 0.5f));
                if (free(i + 1, k) && free(i, k + 1) && free(i + 1, k + 1) && At(i + 1, k).height == h
                    && At(i, k + 1).height == h && At(i + 1, k + 1).height == h)
                    kit_.Sample(X(i + 1.0f), h, Z(k + 1.0f));
            }
        for (size_t r = 0; r < rooms_.size(); ++r) {
            const dx::Vec3 place = NearestFree(rooms_[r], free);
            if (r == 0)
                kit_.Start(place);
            else
                kit_.Spot(place);
        }
    }

    dx::Vec3 NearestFree(const Room& r, const std::function<bool(int, int)>& free) const
    {
        for (int radius = 0; radius < 4; ++radius)
            for (int dk = -radius; dk <= radius; ++dk)
                for (int di = -radius; di <= radius; ++di) {
                    const int i = r.CentreI() + di, k = r.CentreK() + dk;
                    if (free(i, k) && At(i, k).room)
                        return { X(i + 0.5f), At(i, k).height, Z(k + 0.5f) };
                }
        return { X(r.i0 + 0.5f), r.level, Z(r.k0 + 0.5f) };
    }

    const CaveStyle& style_;
    int across_, deep_, width_, depth_;
    std::vector<Tile> tiles_;
    std::vector<Room> rooms_;
    StageRandom& random_;
    StageKit& kit_;
};

} // namespace

void GenerateCave(const CaveStyle& style, int across, int deep, StageRandom& random, StageKit& kit)
{
    CaveBuilder(style, across, deep, random, kit).Build();
}

} // namespace xrig
