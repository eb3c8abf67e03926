#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace scriptc {

// The text form of a script file, which assembles back to the same bytes. Statements are
// read as the interpreter reads them from position 0 (resynchronising over bytes without the
// marker); whatever the text form cannot say as a command (odd bytes, reserved bytes that are
// not 0, a variable operand without its marker, a cut-off statement) is written as .raw bytes,
// and unknown opcodes as .op. Jump targets at statements become labels.
std::string Disassemble(std::span<const std::uint8_t> file);

} // namespace scriptc
