// The field of a quest on the recording backend, with the demo models of the game's archive
// and a stage of 20,000 floor triangles inside four walls:
// - one frame: cField::Update with the player swinging its sword, 60 monsters of enemy row 1
//   around it (their AI chasing it) and 200 coins, then the effect list;
// - the two passes that cast rays at the stage (walls and floors, coin floors) alone, on the
//   same field, for their share of the frame;
// - loading a quest map with its models into a field whose model cache is empty, and again
//   into one that holds them;
// - building the ray tree of the stage, which the first ray after a cold load does.

#include "bench_archive.h"
#include "bench_device.h"
#include "content/model_tables.h"
#include "core/archive.h"
#include "core/archive_directory.h"
#include "platform/d3dx/ray_mesh.h"
#include "platform/d3dx/xfile_loader.h"
#include "platform/os/crt_random.h"
#include "world/effect_list.h"
#include "world/field.h"
#include "world/field_collision.h"
#include "world/geometry.h"
#include "world/map_placement.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMonsters = 60;
constexpr int kCoins = 200;
constexpr int kGridQuads = 100; // a side: 2 x 100 x 100 floor triangles
constexpr float kStageHalf = 200.0f;
constexpr float kWallHeight = 60.0f;
constexpr std::int32_t kStageRow = 7;
constexpr std::int32_t kPumpkinEnemyRow = 1;
constexpr std::int32_t kVillagerRow = 2;
constexpr const char* kQuestMap = "map/bench_quest.dat";

using Bytes = std::vector<std::uint8_t>;

struct Vertex {
    float x, y, z, nx, ny, nz;
};

// The stage as an X file: the floor grid, then the four walls facing inward.
std::string GridStage()
{
    std::vector<Vertex> vertices;
    std::vector<int> quads;
    const float step = 2 * kStageHalf / kGridQuads;
    for (int j = 0; j <= kGridQuads; ++j)
        for (int i = 0; i <= kGridQuads; ++i)
            vertices.push_back({ -kStageHalf + i * step, 0, -kStageHalf + j * step, 0, 1, 0 });
    for (int j = 0; j < kGridQuads; ++j)
        for (int i = 0; i < kGridQuads; ++i) {
            const int a = j * (kGridQuads + 1) + i;
            quads.insert(quads.end(), { a, a + kGridQuads + 1, a + kGridQuads + 2, a + 1 });
        }
    const float h = kStageHalf;
    const Vertex walls[4][4] = {
        { { -h, 0, -h, 1, 0, 0 }, { -h, kWallHeight, -h, 1, 0, 0 }, { -h, kWallHeight, h, 1, 0, 0 },
            { -h, 0, h, 1, 0, 0 } },
        { { h, 0, -h, -1, 0, 0 }, { h, 0, h, -1, 0, 0 }, { h, kWallHeight, h, -1, 0, 0 },
            { h, kWallHeight, -h, -1, 0, 0 } },
        { { -h, 0, -h, 0, 0, 1 }, { h, 0, -h, 0, 0, 1 }, { h, kWallHeight, -h, 0, 0, 1 },
            { -h, kWallHeight, -h, 0, 0, 1 } },
        { { -h, 0, h, 0, 0, -1 }, { -h, kWallHeight, h, 0, 0, -1 }, { h, kWallHeight, h, 0, 0, -1 },
            { h, 0, h, 0, 0, -1 } },
    };
    for (const auto& wall : walls) {
        const int first = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), std::begin(wall), std::end(wall));
        quads.insert(quads.end(), { first, first + 1, first + 2, first + 3 });
    }

    std::string x = "xof 0303txt 0032\nMesh Stage {\n" + std::to_string(vertices.size()) + ";\n";
    auto list = [&](auto item, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            x += item(i) + (i + 1 < count ? ",\n" : ";\n");
    };
    const std::size_t faces = quads.size() / 4;
    auto face = [&](std::size_t f) {
        return "4;" + std::to_string(quads[4 * f]) + "," + std::to_string(quads[4 * f + 1]) + ","
            + std::to_string(quads[4 * f + 2]) + "," + std::to_string(quads[4 * f + 3]) + ";";
    };
    auto triple = [](float a, float b, float c) {
        char text[64];
        std::snprintf(text, sizeof text, "%g;%g;%g;", a, b, c);
        return std::string(text);
    };
    list([&](std::size_t i) { return triple(vertices[i].x, vertices[i].y, vertices[i].z); }, vertices.size());
    x += std::to_string(faces) + ";\n";
    list(face, faces);
    x += "MeshNormals {\n" + std::to_string(vertices.size()) + ";\n";
    list([&](std::size_t i) { return triple(vertices[i].nx, vertices[i].ny, vertices[i].nz); },
        vertices.size());
    x += std::to_string(faces) + ";\n";
    list(face, faces);
    x += "}\nMeshTextureCoords {\n" + std::to_string(vertices.size()) + ";\n";
    list([](std::size_t) { return std::string("0;0;"); }, vertices.size());
    x += "}\nMeshMaterialList {\n1;\n" + std::to_string(faces) + ";\n";
    list([](std::size_t) { return std::string("0"); }, faces);
    x += "Material ground {\n0.45;0.6;0.35;1;;\n8.0;\n0.2;0.2;0.2;;\n0.1;0.1;0.1;;\n}\n}\n}\n";
    return x;
}

MapPlacementRecord Record(
    std::int32_t kind, std::int32_t table, std::int32_t index, float x, float z, float yaw)
{
    MapPlacementRecord r;
    r.kind = kind;
    r.tableChoice = table;
    r.modelIndex = index;
    r.position = { x, 0, z, 1 };
    r.rotation = { 0, yaw, 0, 1 };
    return r;
}

// The stage, the player at (20, 0, 20), the monsters on a circle of 90 around it, two villagers.
Bytes QuestMap()
{
    std::vector<MapPlacementRecord> records { Record(
                                                  kPlacementKindMap, kTableChoiceStage, kStageRow, 0, 0, 0),
        Record(kPlacementKindPlayer, kTableChoiceChara, 0, 20, 20, 0) };
    for (int i = 0; i < kMonsters; ++i) {
        const float a = i * kTwoPi / kMonsters;
        records.push_back(Record(
            kPlacementKindChara, kTableChoiceChara, 17, 20 + std::cos(a) * 90, 20 + std::sin(a) * 90, a));
    }
    for (const float x : { -150.0f, 150.0f })
        records.push_back(Record(kPlacementKindChara, kTableChoiceChara, kVillagerRow, x, -150, 0));
    return EncodeMapPlacement(static_cast<std::int32_t>(records.size()), records);
}

// A working folder whose data/Data1.dat holds every member of the game's archive (the working
// folder when it is made), the grid stage under the stage row's name and the quest map; it is
// entered once its directory has settled, and left and removed at the end.
class BenchArchive {
public:
    BenchArchive()
    {
        std::vector<BenchMember> members { { kStageModelTable[kStageRow].file, {} },
            { kQuestMap, QuestMap() } };
        const std::string stage = GridStage();
        members[0].second.assign(stage.begin(), stage.end());
        GetArchive().archiveIndex = 0;
        for (std::int32_t i = 0;; ++i) {
            ArchiveEntry entry;
            GetArchive().ReadEntry(entry, i);
            if (entry.name[0] == '\0')
                break;
            if (entry.name == members[0].first)
                continue;
            ArchiveBuffer data = GetArchive().ReadEntryData(i);
            members.push_back({ entry.name, Bytes(data.get(), data.get() + (data ? entry.size : 0)) });
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "valneria-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        path_ = pattern;
        std::filesystem::create_directories(path_ / "data");
        WriteBenchArchive(path_ / "data/Data1.dat", members);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        sleep(ArchiveDirectory::kUnsettledSeconds + 2);
        ok_ = true;
    }
    ~BenchArchive()
    {
        std::error_code error;
        if (!previous_.empty())
            std::filesystem::current_path(previous_, error);
        if (!path_.empty())
            std::filesystem::remove_all(path_, error);
    }
    BenchArchive(const BenchArchive&) = delete;
    BenchArchive& operator=(const BenchArchive&) = delete;

    bool ok() const { return ok_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool ok_ = false;
};

// The field scene's set-up of a field on the bench device.
void SetUpField(cField& field)
{
    field.Init();
    field.device = g_graphicsManager.device;
    field.skinnedEffect.Load(field.device, kSkinnedMeshEffect);
    GetItemDropper().SetItemList(&field.itemList);
}

// The quest map loaded as the load-map command does, with every monster of enemy row 1 (the
// command's field update after the load is left out).
void LoadQuest(cField& field)
{
    field.spawnList.assign(kMonsters, { kPumpkinEnemyRow, 0 });
    field.questMode = 1;
    field.LoadMapFile(kQuestMap);
}

class QuestField {
public:
    explicit QuestField(bool gl)
        : device_(gl)
    {
        if (!device_.ok() || !archive_.ok())
            return;
        GetSystemContext().graphics = &g_graphicsManager;
        GetProgressRecord().Reset();
        plat::CrtSrand(1);
        SetUpField(field_);
        LoadQuest(field_);
        field_.Update();
        for (int i = 0; i < kCoins; ++i)
            SpawnItem(5, { std::cos(i * 0.1f) * 150, 0, std::sin(i * 0.1f) * 150, 1 });
        ok_ = field_.player && field_.charaList.size() == kMonsters + 3 && field_.mapList.size() == 1;
        // The coins land and the monsters close in before the measuring starts.
        for (int i = 0; i < 60; ++i)
            Frame();
    }
    ~QuestField()
    {
        GetEffectList().Clear();
        field_.Clear();
        GetSystemContext().graphics = nullptr;
    }
    QuestField(const QuestField&) = delete;
    QuestField& operator=(const QuestField&) = delete;

    bool ok() const { return ok_; }

    void Frame()
    {
        field_.player->Attack();
        field_.Update();
        GetEffectList().Update();
    }

    void RayPasses()
    {
        CheckCharaVsMaps(field_.mapList, field_.charaList);
        CheckGroundHeight(field_.mapList, field_.itemList);
    }

private:
    BenchDevice device_;
    BenchArchive archive_;
    cField field_;
    bool ok_ = false;
};

constexpr const char* kUnavailable = "no graphics device, or no demo models in the game archive";

void FieldFrame(benchmark::State& state)
{
    MeasureFrames<QuestField>(state, false, kUnavailable);
}

void FieldRayPasses(benchmark::State& state)
{
    QuestField scene(false);
    if (!scene.ok()) {
        state.SkipWithError(kUnavailable);
        return;
    }
    for (auto _ : state)
        scene.RayPasses();
}

class Loads {
public:
    Loads()
        : device_(false)
    {
        if (!device_.ok() || !archive_.ok())
            return;
        GetSystemContext().graphics = &g_graphicsManager;
        GetProgressRecord().Reset();
        ok_ = true;
    }
    ~Loads() { GetSystemContext().graphics = nullptr; }
    Loads(const Loads&) = delete;
    Loads& operator=(const Loads&) = delete;

    bool ok() const { return ok_; }

private:
    BenchDevice device_;
    BenchArchive archive_;
    bool ok_ = false;
};

void LoadQuestMapCold(benchmark::State& state)
{
    Loads loads;
    if (!loads.ok()) {
        state.SkipWithError(kUnavailable);
        return;
    }
    cField field;
    for (auto _ : state) {
        SetUpField(field);
        LoadQuest(field);
    }
    field.Clear();
}

void LoadQuestMapWarm(benchmark::State& state)
{
    Loads loads;
    if (!loads.ok()) {
        state.SkipWithError(kUnavailable);
        return;
    }
    cField field;
    SetUpField(field);
    LoadQuest(field);
    for (auto _ : state)
        LoadQuest(field);
    field.Clear();
}

void RayTreeBuild(benchmark::State& state)
{
    const std::string text = GridStage();
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    if (gpu::Failed(
            dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials))) {
        state.SkipWithError("the grid stage does not load");
        return;
    }
    for (auto _ : state) {
        dx::RayMeshTree tree(*mesh);
        benchmark::DoNotOptimize(tree.NodeCount());
    }
    state.counters["faces"] = mesh->GetNumFaces();
}

} // namespace

BENCHMARK(FieldFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FieldRayPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadQuestMapCold)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadQuestMapWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(RayTreeBuild)->Unit(benchmark::kMillisecond);
