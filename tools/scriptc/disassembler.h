#pragma once

#include "scripting/script_format.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scriptc {

// The text form of a script file, which assembles back to the same bytes. Statements are
// read as the interpreter reads them from position 0 (resynchronising over bytes without the
// marker); whatever the text form cannot say as a command (odd bytes, reserved bytes that are
// not 0, a variable operand without its marker, a cut-off statement) is written as .raw bytes,
// and unknown opcodes as .op. Jump targets at statements become labels.
std::string Disassemble(std::span<const std::uint8_t> file);

// One command of a script file, as the disassembly writes it; string operands point into the
// file.
struct Statement {
    std::int32_t start = 0; // code offset
    std::uint16_t opcode = 0;
    std::vector<script::RawOperand> operands;
};

// The commands of a script file in the order the interpreter meets them from position 0:
// the command lines of its disassembly, without what the disassembly writes raw.
std::vector<Statement> ReadStatements(std::span<const std::uint8_t> file);

} // namespace scriptc
