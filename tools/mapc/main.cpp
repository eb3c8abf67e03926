// mapc: the map placement compiler (docs/map-files.md).
//   mapc [--allow-raw] INPUT.map OUTPUT.dat   compiles the text form into a placement file
//   mapc --dump INPUT.dat [OUTPUT.map]        writes a placement file as text (stdout by default)

#include "map_compiler.h"
#include "map_dump.h"
#include "world/map_placement.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: mapc [--allow-raw] INPUT.map OUTPUT.dat\n"
                               "       mapc --dump INPUT.dat [OUTPUT.map]\n";

// The first path is the input. The second is the output, which may be absent only when dumping.
struct Options {
    bool dump = false;
    bool allowRaw = false;
    std::vector<std::string> paths;
};

// Options may stand before, between or after the paths. Nothing is returned for a command line
// that does not fit, which makes main print the usage.
std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump") {
            options.dump = true;
        } else if (arg == "--allow-raw") {
            options.allowRaw = true;
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "mapc: unknown option %s\n", arg.c_str());
            return std::nullopt;
        } else {
            options.paths.push_back(arg);
        }
    }
    // Compiling needs exactly two paths, dumping one or two. --allow-raw is refused together with
    // --dump because only Compile reads it.
    const bool pathsFit
        = options.dump ? options.paths.size() == 1 || options.paths.size() == 2 : options.paths.size() == 2;
    if (!pathsFit || (options.dump && options.allowRaw))
        return std::nullopt;
    return options;
}

// Binary mode hands the bytes over unchanged, which Dump depends on; carriage returns in a text
// file are left for the compiler to skip as blanks. An empty file gives an empty string, not a
// failure.
std::optional<std::string> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mapc: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes to OUTPUT.partial and renames it into place, so no half-written output remains.
bool WriteWhole(const fs::path& output, const void* data, std::size_t size)
{
    // The suffix goes after the whole name, so a.dat becomes a.dat.partial in the same directory
    // and the rename need not cross file systems.
    fs::path partial = output;
    partial += ".partial";
    std::error_code error;
    {
        // The inner block closes the stream before the rename, since Windows does not normally
        // rename a file that is still open.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Flushing first brings out errors of buffered data, so the test below covers opening,
        // writing and flushing alike.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "mapc: cannot write %s\n", partial.c_str());
            fs::remove(partial, error);
            return false;
        }
    }
    fs::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "mapc: cannot move %s to %s: %s\n", partial.c_str(), output.c_str(),
            error.message().c_str());
        fs::remove(partial, error);
        return false;
    }
    return true;
}

// Reports every error as path:line:column and writes the output only when there is none, so a
// failed compile leaves an earlier output file as it was.
int Compile(const Options& options)
{
    const std::string& input = options.paths[0];
    const std::optional<std::string> text = ReadWhole(input);
    if (!text)
        return 1;
    const mapc::CompiledMap compiled = mapc::CompileMapText(*text, options.allowRaw);
    for (const mapc::CompileError& error : compiled.errors)
        std::fprintf(
            stderr, "%s:%d:%d: %s\n", input.c_str(), error.line, error.column, error.message.c_str());
    if (!compiled.errors.empty())
        return 1;
    return WriteWhole(options.paths[1], compiled.bytes.data(), compiled.bytes.size()) ? 0 : 1;
}

int Dump(const Options& options)
{
    const std::string& input = options.paths[0];
    const std::optional<std::string> bytes = ReadWhole(input);
    if (!bytes)
        return 1;
    // DumpMapPlacement reads the count and subtracts its size from the length without checking, so
    // a shorter file has to stop here.
    if (bytes->size() < static_cast<std::size_t>(kMapPlacementCountSize)) {
        std::fprintf(stderr, "mapc: %s is %zu bytes long, shorter than its 4-byte record count\n",
            input.c_str(), bytes->size());
        return 1;
    }
    const mapc::MapDump dump
        = mapc::DumpMapPlacement(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    // Trailing bytes bring only a warning; the dump goes on and can still exit with 0.
    if (dump.trailingBytes > 0)
        std::fprintf(stderr, "mapc: %s: the %zu bytes after the last whole record are left out\n",
            input.c_str(), dump.trailingBytes);
    if (options.paths.size() == 1) {
        std::fputs(dump.text.c_str(), stdout);
        // The flush shows a failed write to stdout, such as a full disk behind a redirect, in the
        // exit code.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return WriteWhole(options.paths[1], dump.text.data(), dump.text.size()) ? 0 : 1;
}

} // namespace

// Exits with 0 on success, 1 when reading, compiling or writing fails and 2 for a wrong command
// line.
int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return options->dump ? Dump(*options) : Compile(*options);
}
