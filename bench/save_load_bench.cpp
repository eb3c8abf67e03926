#include "bench_device.h"
#include "graphics/texture_manager.h"
#include "platform/os/local_time.h"
#include "scenes/save_load.h"
#include "scenes/slot_file.h"
#include "world/progress_record.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// Opening the save/load screen with all 50 slots used: the scan of their headers, the 50
// captions, the screen's images and its layout with the page's captions. It runs in a
// temporary folder whose save/ holds the slots and whose data/ links to the game folder's.

namespace {

namespace fs = std::filesystem;

class SlotFolder {
public:
    SlotFolder()
    {
        std::error_code ec;
        game_ = fs::current_path(ec);
        char name[] = "/tmp/save_load_bench.XXXXXX";
        if (ec || !mkdtemp(name))
            return;
        path_ = name;
        fs::create_directory_symlink(game_ / "data", path_ / "data", ec);
        fs::current_path(path_, ec);
        if (ec)
            return;
        ProgressRecord& record = GetProgressRecord();
        for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
            record.status.levelIndex = slot;
            record.data.quests[slot % 40].clearCount = 1;
            const plat::LocalTime time { 2025, 6, 0, 1 + slot % 28, slot % 24, slot, 0, 0 };
            if (!WriteSlotFile(slot, MakeSaveSlotFile(record, time)))
                return;
        }
        ok_ = true;
    }
    ~SlotFolder()
    {
        std::error_code ec;
        fs::current_path(game_, ec);
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }

    bool ok() const { return ok_; }

private:
    fs::path game_;
    fs::path path_;
    bool ok_ = false;
};

constexpr const char* kScreenImages[] = { "sys/saveloadWindow.png", "sys/saveloadButton.png",
    "sys/saveloadCursor.png", "sys/savefont.png", "sys/saveloadhelp.png" };

// The screen made and set up, then deleted out of the timing. The screen's images stay
// loaded once it has gone, so every opening after the first finds them; with `decodeImages`
// they are given back after each opening and decoded again at the next, as at the first.
void OpenSaveScreen(benchmark::State& state, bool gl, bool decodeImages)
{
    BenchDevice device(gl);
    GetSystemContext().screenWidth = 1280;
    GetSystemContext().screenHeight = 720;
    SlotFolder slots;
    if (!device.ok() || !slots.ok()) {
        state.SkipWithError("no graphics device, game folder or slot folder");
        return;
    }
    for (auto _ : state) {
        auto screen = std::make_unique<cSaveLoad>();
        screen->Init();
        benchmark::DoNotOptimize(screen->slotCaptions);
        state.PauseTiming();
        screen.reset();
        if (decodeImages)
            for (const char* name : kScreenImages)
                ReleaseTextureHandle(GetTextureManager().Find(name));
        state.ResumeTiming();
    }
    GetTextureManager().ResetHandles();
}

// The scan alone: 50 headers and their captions.
void BM_ScanSlots(benchmark::State& state)
{
    SlotFolder slots;
    if (!slots.ok()) {
        state.SkipWithError("no slot folder");
        return;
    }
    cSaveLoad screen;
    for (auto _ : state) {
        screen.ScanSlots();
        benchmark::DoNotOptimize(screen.slotCaptions);
    }
}

void BM_OpenSaveScreen(benchmark::State& state)
{
    OpenSaveScreen(state, false, false);
}

void BM_OpenSaveScreenDecodingItsImages(benchmark::State& state)
{
    OpenSaveScreen(state, false, true);
}

void BM_OpenSaveScreenGl(benchmark::State& state)
{
    OpenSaveScreen(state, true, false);
}

} // namespace

BENCHMARK(BM_ScanSlots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSaveScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSaveScreenDecodingItsImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSaveScreenGl)->Unit(benchmark::kMillisecond);
