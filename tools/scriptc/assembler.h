#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scriptc {

// A fault of the source at a line and column (1-based, the column counted in characters).
struct Diagnostic {
    int line = 0;
    int column = 0;
    std::string message;
};

struct Assembly {
    std::vector<std::uint8_t> bytes; // the compiled file; empty when there are errors
    std::vector<Diagnostic> errors;
};

struct AssembleOptions {
    // Shown texts must also fit their windows (text_window.h): the build of the game's
    // scripts asks for it; disassemblies of any file assemble without it.
    bool fitWindows = false;
};

// Compiles the text form of a script (UTF-8, described in docs/scriptc.md) into a script
// file: the signature, then one statement for each command line.
Assembly Assemble(std::string_view source, const AssembleOptions& options = {});

// "FILE:LINE:COLUMN: error: MESSAGE".
std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic);

} // namespace scriptc
