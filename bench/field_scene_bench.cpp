// One whole frame of a quest on GL (Mesa's llvmpipe without a GPU) at 1280 x 720: the system
// update with the field scene (a quest's field set up as its compiled script sets it, its
// monsters in a ring round the player fighting it, their effects, the status window, a
// message), then the render and its present, and glFinish so that the frame's rasterising is
// inside it. Two quests: quest 1 with 20 monsters, and the heaviest quest of the demo (the most
// monsters, then the most triangles: see bench_quest.h; FIELD_SCENE_QUEST=n measures quest n in
// its place) with its own. Each frame's parts are timed on their own (bench_frames.h).
// The same frames on the recording backend give the game's own draw code without GL
// (RecordingQuestFrame's render). Counters: those of ReportFrames, the peak resident memory
// counted from the scene's set-up on (the device is made before), the quest and its monsters.
//
//   taskset -c 0-7 build/bench/field_scene_bench
#include "assembler.h"
#include "bench_archive.h"
#include "bench_device.h"
#include "bench_frames.h"
#include "bench_quest.h"
#include "core/task.h"
#include "platform/input/key_codes.h"
#include "platform/os/crt_random.h"
#include "scenes/game_scene.h"
#include "scenes/scene_tasks.h"
#include "ui/fade_overlay.h"
#include "world/effect_list.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUpFrames = 150;

// The quest's set-up, enough monsters of its first kind spawned to make `monsters`, all of
// them in a ring round the player's start, the camera behind the player and a message that
// stays.
std::string QuestScript(const BenchQuest& quest, int monsters)
{
    // The text form is UTF-8; the game's literals are CP932.
    constexpr std::u8string_view kMessage
        = u8"ShowName \"ジャス\"\n"
          u8"ShowMessage \"ここがラスター平原か。\\nまずは肩慣らしだ！\"\nWait 30000\n";
    std::string text = "SetSceneWord 1\n" + quest.setUp;
    const int own = static_cast<int>(quest.monsterModels.size());
    for (int i = own; i < monsters; ++i)
        text += "SpawnChara " + std::to_string(quest.monsterModels.empty() ? 11 : quest.monsterModels[0])
            + "\n";
    const int ring = std::max(own, monsters);
    for (int i = 1; i <= ring; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(ring);
        const float radius = 25.0f + 10.0f * static_cast<float>(i % 3);
        text += "SetCharaPosition " + std::to_string(i) + " "
            + std::to_string(quest.start.x + radius * std::sin(angle)) + " "
            + std::to_string(quest.start.y + 1.0f) + " "
            + std::to_string(quest.start.z + radius * std::cos(angle)) + "\n";
    }
    text += "Wait 0\nFieldCommandA\n";
    text.append(reinterpret_cast<const char*>(kMessage.data()), kMessage.size());
    return text;
}

// The game task of a new game in a working folder whose Data1.dat is the built one and whose
// Data2.dat holds the quest's script as "start".
class QuestScene {
public:
    // Quest 0 is the heaviest; `monsters` 0 leaves the quest its own.
    QuestScene(bool gl, int quest, int monsters)
        : device_(gl)
        , gl_(gl)
    {
        if (!device_.ok())
            return;
        const char* chosen = std::getenv("FIELD_SCENE_QUEST");
        if (quest == 0 && chosen)
            quest = std::atoi(chosen);
        const std::optional<BenchQuest> q = quest ? ReadBenchQuest(quest) : HeaviestBenchQuest();
        if (!q)
            return;
        quest_ = q->quest;
        monsters_ = std::max(monsters, static_cast<int>(q->monsterModels.size()));
        benchframes::ResetPeakMemory();
        const std::string source = QuestScript(*q, monsters_);
        const scriptc::Assembly script = scriptc::Assemble(source);
        if (!script.errors.empty())
            return;
        const fs::path game = fs::current_path();
        folder_ = fs::temp_directory_path() / ("field_scene_bench_" + std::to_string(getpid()));
        fs::create_directories(folder_ / "data");
        fs::create_symlink(game / "data/Data1.dat", folder_ / "data/Data1.dat");
        WriteBenchArchive(folder_ / "data/Data2.dat", { { "script/start.bin", script.bytes } });
        fs::current_path(folder_);
        SystemContext& context = GetSystemContext();
        context.graphics = &g_graphicsManager;
        context.screenWidth = 1280;
        context.screenHeight = 720;
        // The frame shows no system message: only the fade overlay is set up.
        GetFadeOverlay().Setup();
        GetProgressRecord().Reset();
        plat::CrtSrand(11);
        InitTasks();
        CreateTask(0, GameTask);
        for (int f = 0; f < kWarmUpFrames; ++f)
            Frame();
        ok_ = AllFighting();
    }

    ~QuestScene()
    {
        if (GetTaskPool())
            ShutdownTasks();
        GetEffectList().Clear();
        GetFadeOverlay().sprite.Release();
        GetSystemContext().graphics = nullptr;
        std::error_code error;
        if (!folder_.empty()) {
            fs::current_path(folder_.parent_path(), error);
            fs::remove_all(folder_, error);
        }
    }

    QuestScene(const QuestScene&) = delete;
    QuestScene& operator=(const QuestScene&) = delete;

    bool ok() const { return ok_; }
    int quest() const { return quest_; }
    int monsters() const { return monsters_; }

    // One frame: the player swings every 12 frames and neither it nor the monsters die, so
    // that the fight goes on for as long as the benchmark runs.
    void Frame()
    {
        KeepFighting();
        plat::input::KeyboardState keys {};
        if (frame_++ % 12 == 0)
            keys[plat::input::kKeyZ] = plat::input::kDownBit;
        parts_ = TimeFrame(device_, gl_, keys);
    }

    const FrameParts& parts() const { return parts_; }

private:
    cFieldScene& Scene()
    {
        return static_cast<cGameScene*>(GetTaskScene(&GetTaskPool()->slots[0]))->fieldScene;
    }

    // Every monster is on the field, on the floor near the player.
    bool AllFighting()
    {
        const cFieldScene& scene = Scene();
        if (!scene.player || scene.field.charaList.size() != static_cast<std::size_t>(monsters_) + 1)
            return false;
        const dx::Vec4& p = scene.player->position;
        return std::all_of(
            scene.field.charaList.begin() + 1, scene.field.charaList.end(), [&](const auto& entry) {
                const dx::Vec4& m = static_cast<const cChara*>(entry.object)->position;
                return std::hypot(m.x - p.x, m.z - p.z) < 100.0f && std::fabs(m.y - p.y) < 20.0f;
            });
    }

    void KeepFighting()
    {
        if (!GetTaskPool() || !GetTaskScene(&GetTaskPool()->slots[0]))
            return;
        cFieldScene& scene = Scene();
        PlayerStatus& status = GetProgressRecord().status;
        status.hp = status.maxHp;
        if (scene.player)
            scene.player->status.hp = status.maxHp;
        for (std::size_t i = 1; i < scene.field.charaList.size(); ++i) {
            auto* monster = static_cast<cChara*>(scene.field.charaList[i].object);
            monster->status.hp = monster->status.maxHp = 1000000;
        }
    }

    BenchDevice device_;
    bool gl_;
    fs::path folder_;
    bool ok_ = false;
    int quest_ = 0;
    int monsters_ = 0;
    int frame_ = 0;
    FrameParts parts_;
};

void MeasureQuestFrames(benchmark::State& state, bool gl, int quest, int monsters)
{
    QuestScene scene(gl, quest, monsters);
    if (!scene.ok()) {
        state.SkipWithError(
            "no quest scene with every monster on the floor by the player (build game_data; GL needs "
            "SDL's offscreen driver and EGL)");
        return;
    }
    MeasureFrames(state, scene);
    state.counters["quest"] = scene.quest();
    state.counters["monsters"] = scene.monsters();
}

void GlQuestFrame(benchmark::State& state, int quest, int monsters)
{
    MeasureQuestFrames(state, true, quest, monsters);
}

void RecordingQuestFrame(benchmark::State& state, int quest, int monsters)
{
    MeasureQuestFrames(state, false, quest, monsters);
}

} // namespace

BENCHMARK_CAPTURE(GlQuestFrame, quest1_20_monsters, 1, 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(600);
BENCHMARK_CAPTURE(GlQuestFrame, heaviest, 0, 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(600);
BENCHMARK_CAPTURE(RecordingQuestFrame, quest1_20_monsters, 1, 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(600);
BENCHMARK_CAPTURE(RecordingQuestFrame, heaviest, 0, 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(600);
