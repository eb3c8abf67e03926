// Statements a second of the script interpreter on a loop of arithmetic, If and jumps: the
// mix that a script's bookkeeping runs. Valid scripts run a few hundred statements a frame;
// the statement budget of a frame only matters if the interpreter is fast enough that the
// budget's bound costs nothing, which this shows (target: 20 million a second).

#include "assembler.h"
#include "bench_archive.h"
#include "scripting/scenario_player.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLoop = R"(
.var i 0
.var sum 1
.var bits 2
loop:
    Assign $i += 1
    Assign $sum += $i
    Assign $bits *= 3
    If $i < 1000 else reset
    Goto loop
reset:
    Assign $i = 0
    If $sum != 0 else loop
    Goto loop
)";

void BM_ArithmeticIfAndJumps(benchmark::State& state)
{
    const scriptc::Assembly assembly = scriptc::Assemble(kLoop);
    if (!assembly.errors.empty()) {
        state.SkipWithError("the loop does not assemble");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("script_bench_" + std::to_string(getpid()));
    fs::create_directories(folder / "data");
    WriteBenchArchive(folder / "data/Data2.dat", { { "script/loop.bin", assembly.bytes } });
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    {
        cScenarioPlayer player;
        if (!player.OpenScript("loop")) {
            state.SkipWithError("the loop does not open");
        } else {
            constexpr int kStatements = 1000;
            for (auto _ : state) {
                for (int n = 0; n < kStatements; ++n)
                    benchmark::DoNotOptimize(player.Step());
            }
            state.SetItemsProcessed(state.iterations() * kStatements);
        }
    }
    fs::current_path(previous);
    fs::remove_all(folder);
}
BENCHMARK(BM_ArithmeticIfAndJumps);

} // namespace
