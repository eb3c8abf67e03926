#pragma once

#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// What the fuzz targets share. Each target is one fuzz/<name>_fuzz.cpp defining libFuzzer's
// LLVMFuzzerInitialize and LLVMFuzzerTestOneInput (FUZZ_TARGET); the fuzz preset links it with
// libFuzzer, every other build with the replay driver (replay_main.cpp).
namespace fuzz {

using Bytes = std::vector<unsigned char>;

// As the tests run: no display, audio device or modal box, messages only printed. The paths on
// the command line (input files and folders, and libFuzzer's path flags) are made absolute, and
// crash files go to the folder the run started in unless -artifact_prefix says otherwise, since
// the targets work in temporary folders of their own (Folder, or the fixtures' folders), entered
// with their first input. The program's own path stays as given (libFuzzer forbids changing it),
// so the working folder changes only once an input runs: a run that only merges or minimises
// starts its children from where it was started. Called from LLVMFuzzerInitialize.
void StartHeadless(int* argc, char*** argv);

// A fresh temporary folder, entered as the working folder for the rest of the process on the
// first call, so that the game's relative paths ("data/...", "save/") land there.
const testsupport::TempDir& Folder();

inline Bytes BytesOf(const std::uint8_t* data, std::size_t size)
{
    return Bytes(data, data + size);
}

// A promise of the reader that the input broke: the run stops as on a crash, so libFuzzer keeps
// the input and the replay fails.
[[noreturn]] inline void Broken(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: the reader broke its promise: %s\n", file, line, what);
    std::abort();
}

// The input run by one object of Fixture, made at the first input (in the target's temporary
// folder) and kept for the whole run: `Fixture::Run(const Bytes&)`.
template <class Fixture> void RunOnFixture(const Bytes& input)
{
    static Fixture* const fixture = new Fixture;
    fixture->Run(input);
}

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::fuzz::Broken(__FILE__, __LINE__, #condition);                                                  \
    } while (false)

// libFuzzer's two functions for a target: the start (StartHeadless), and each input's bytes given
// to `run`, a function of `const fuzz::Bytes&`.
#define FUZZ_TARGET(run)                                                                                     \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                             \
    {                                                                                                        \
        ::fuzz::StartHeadless(argc, argv);                                                                   \
        return 0;                                                                                            \
    }                                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)                        \
    {                                                                                                        \
        run(::fuzz::BytesOf(data, size));                                                                    \
        return 0;                                                                                            \
    }
