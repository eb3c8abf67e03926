// scriptc: the script compiler.
//   scriptc [--fit-windows] SOURCE.txt -o OUT.bin  assembles the text form into a script file
//                                                 (with --fit-windows shown texts must fit
//                                                 their windows)
//   scriptc --disassemble FILE.bin [-o OUT]        writes the text form (to stdout without -o)
// Faults of the source are printed as "SOURCE:LINE:COLUMN: error: ..."; nothing is written
// then. Outputs are written to OUT.partial and renamed into place once complete.
#include "assembler.h"
#include "disassembler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty output means standard output, which ParseOptions allows only together with disassemble;
// fitWindows is allowed only without it.
struct Options {
    bool disassemble = false;
    bool fitWindows = false;
    std::string input;
    std::string output;
};

void PrintUsage()
{
    std::fprintf(stderr,
        "usage: scriptc [--fit-windows] SOURCE.txt -o OUT.bin\n"
        "       scriptc --disassemble FILE.bin [-o OUT.txt]\n");
}

// Options and the input may come in any order, and a repeated -o keeps the last value. What fits
// no branch is refused: an unknown option, a second input, an empty word, or a -o with nothing
// after it, which fails the i + 1 test and then the leading-dash test.
std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--disassemble")
            options.disassemble = true;
        else if (arg == "--fit-windows")
            options.fitWindows = true;
        else if (arg == "-o" && i + 1 < argc)
            options.output = argv[++i];
        else if (options.input.empty() && !arg.empty() && arg[0] != '-')
            options.input = arg;
        else
            return std::nullopt;
    }
    // Checked only after the loop, since --disassemble may follow the input: "a.bin --disassemble"
    // is complete without -o, while "a.txt" alone is not.
    if (options.input.empty() || (!options.disassemble && options.output.empty())
        || (options.disassemble && options.fitWindows))
        return std::nullopt;
    return options;
}

std::optional<std::string> ReadFile(const std::string& path)
{
    // Binary mode keeps every byte as stored; text mode on Windows would turn CR LF into LF and so
    // shift the contents of a script file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// A file already at path is replaced only by a complete one. After a failure the .partial file may
// stay behind; the next run truncates it.
bool WriteFile(const std::string& path, const void* data, std::size_t size)
{
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Pushes the buffered bytes out now, so that the test below sees a failed write; in the
        // destructor it would pass unnoticed. A failed open is caught here too, because the stream
        // then already stands in its failed state.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "scriptc: %s cannot be written\n", partial.c_str());
            return false;
        }
    }
    // The block above has closed the stream by now, as Windows can refuse to rename an open file.
    // With the error_code the rename reports a failure instead of throwing.
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        std::fprintf(stderr, "scriptc: %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// All faults are printed before the return, and the output is not touched until there are none.
int AssembleFile(const Options& options, const std::string& source)
{
    const scriptc::Assembly assembly = scriptc::Assemble(source, { .fitWindows = options.fitWindows });
    for (const scriptc::Diagnostic& d : assembly.errors)
        std::fprintf(stderr, "%s\n", scriptc::FormatDiagnostic(options.input, d).c_str());
    if (!assembly.errors.empty())
        return 1;
    return WriteFile(options.output, assembly.bytes.data(), assembly.bytes.size()) ? 0 : 1;
}

int DisassembleFile(const Options& options, const std::string& file)
{
    const std::string text
        = scriptc::Disassemble(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    if (options.output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    return WriteFile(options.output, text.data(), text.size()) ? 0 : 1;
}

} // namespace

// Exit status: 0 when done, 1 for an unreadable input, faults in the source or an unwritable
// output, 2 for a command line that cannot be used.
int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        PrintUsage();
        return 2;
    }
    const std::optional<std::string> input = ReadFile(options->input);
    if (!input) {
        std::fprintf(stderr, "scriptc: %s cannot be read\n", options->input.c_str());
        return 1;
    }
    return options->disassemble ? DisassembleFile(*options, *input) : AssembleFile(*options, *input);
}
