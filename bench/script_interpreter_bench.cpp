// Statements a second of the script interpreter on a loop of arithmetic, If and jumps: the
// mix that a script's bookkeeping runs. Valid scripts run a few hundred statements a frame;
// the statement budget of a frame only matters if the interpreter is fast enough that the
// budget's bound costs nothing, which this shows (target: 20 million a second).

#include "assembler.h"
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

void PutInt32(std::ofstream& out, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    const char bytes[4] = { static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
        static_cast<char>(v >> 24) };
    out.write(bytes, 4);
}

// data/Data2.dat holding script/loop.bin.
void WriteArchive(const fs::path& path, const std::vector<std::uint8_t>& script)
{
    std::ofstream out(path, std::ios::binary);
    PutInt32(out, 1);
    PutInt32(out, 8 + 136);
    PutInt32(out, static_cast<std::int32_t>(script.size()));
    PutInt32(out, 0);
    char name[128] = "script/loop.bin";
    out.write(name, sizeof name);
    out.write(reinterpret_cast<const char*>(script.data()), static_cast<std::streamsize>(script.size()));
}

void BM_ArithmeticIfAndJumps(benchmark::State& state)
{
    const scriptc::Assembly assembly = scriptc::Assemble(kLoop);
    if (!assembly.errors.empty()) {
        state.SkipWithError("the loop does not assemble");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("script_bench_" + std::to_string(getpid()));
    fs::create_directories(folder / "data");
    WriteArchive(folder / "data/Data2.dat", assembly.bytes);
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
