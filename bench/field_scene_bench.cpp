// One whole frame of a quest on GL (Mesa's llvmpipe without a GPU) at 1280 x 720: the system
// update with the field scene (a quest's field set up as its compiled script sets it, its
// monsters in a ring round the player fighting it, their effects, the status window, a
// message), then the render and its present, and glFinish so that the frame's rasterising is
// inside it. Two quests: quest 1 with 20 monsters, and the heaviest quest of the demo (the most
// monsters, then the most triangles: see bench_quest.h; FIELD_SCENE_QUEST=n measures quest n in
// its place) with its own. Each frame's parts are timed on their own:
//   update  the game's own code: input, the field scene (control, camera, windows, the field's
//           objects and collision passes, the scripts), the effect list;
//   render  RenderFrame: the game's draw code and the device layer turning it into GL calls,
//           Mesa binning them, and the present;
//   finish  what rasterising is still to do after the present.
// render_cpu is the main thread's CPU time in RenderFrame (the draw submission: the game's and
// the device layer's code and Mesa's on that thread); the rest of render is the wait for
// llvmpipe's rasterising threads; process_cpu counts every thread.
// The same frames on the recording backend give the game's own draw code without GL
// (RecordingQuestFrame's render). Counters: the whole frame's p50 and p99 over the frames
// measured, the mean of each part, and the process's resident memory after the measured frames
// (rss_mb) and at its peak from the scene's set-up on (peak_rss_mb; the device is made before).
//
//   taskset -c 0-7 build/bench/field_scene_bench
#include "app/frame_loop.h"
#include "assembler.h"
#include "bench_archive.h"
#include "bench_device.h"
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
#include <epoxy/gl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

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

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM"), -1 when it cannot be read.
double StatusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(key + ":"))
            return std::atof(line.c_str() + key.size() + 1) / 1024.0;
    return -1.0;
}

// Starts the peak resident memory afresh from the current one.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Milliseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// CPU milliseconds of this thread, or of every thread of the process (llvmpipe rasterises on
// threads of its own).
double CpuMilliseconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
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
        ResetPeakMemory();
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
        const double processStart = CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        UpdateSystem(keys, {}, {});
        const auto updated = std::chrono::steady_clock::now();
        const double renderStart = CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        device_.RenderFrame();
        const double renderEnd = CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        const auto rendered = std::chrono::steady_clock::now();
        if (gl_)
            glFinish();
        const auto finished = std::chrono::steady_clock::now();
        update_ = Milliseconds(start, updated);
        render_ = Milliseconds(updated, rendered);
        renderCpu_ = renderEnd - renderStart;
        finish_ = Milliseconds(rendered, finished);
        processCpu_ = CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    }

    double update() const { return update_; }
    double render() const { return render_; }
    double finish() const { return finish_; }
    double renderCpu() const { return renderCpu_; }
    double processCpu() const { return processCpu_; }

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
    double update_ = 0.0;
    double render_ = 0.0;
    double finish_ = 0.0;
    double renderCpu_ = 0.0;
    double processCpu_ = 0.0;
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
    std::vector<double> frames;
    double update = 0.0, render = 0.0, finish = 0.0, renderCpu = 0.0, processCpu = 0.0;
    for (auto _ : state) {
        scene.Frame();
        frames.push_back(scene.update() + scene.render() + scene.finish());
        update += scene.update();
        render += scene.render();
        finish += scene.finish();
        renderCpu += scene.renderCpu();
        processCpu += scene.processCpu();
    }
    const auto n = static_cast<double>(frames.size());
    std::sort(frames.begin(), frames.end());
    const auto at = [&](double q) { return frames[std::min(frames.size() - 1, std::size_t(q * n))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["update_ms"] = update / n;
    state.counters["render_ms"] = render / n;
    state.counters["finish_ms"] = finish / n;
    state.counters["render_cpu_ms"] = renderCpu / n;
    state.counters["process_cpu_ms"] = processCpu / n;
    state.counters["quest"] = scene.quest();
    state.counters["monsters"] = scene.monsters();
    state.counters["rss_mb"] = StatusMegabytes("VmRSS");
    state.counters["peak_rss_mb"] = StatusMegabytes("VmHWM");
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
