#pragma once

#include "scripting/script_opcodes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The compiled script file, byte by byte: the 16-byte signature, then statements of the
// marker "&&", a big-endian opcode, four reserved bytes and the operands. Immediates, string
// lengths, operator codes and jump targets are big-endian; variable indices after the
// variable marker and floats are little-endian. Positions count from the end of the
// signature; a jump target is a file offset, so the position it leads to is the target
// minus 16. The reading half serves the interpreter and the disassembler, the writing half
// the assembler.

namespace script {

inline constexpr std::string_view kSignature = "[SCRIPT  SYSTEM]";
inline constexpr std::int32_t kSignatureSize = 16;
inline constexpr std::int32_t kHeaderSize = 8; // marker, opcode, reserved
inline constexpr std::uint8_t kMarkerByte = 0x26; // '&', twice
inline constexpr std::uint8_t kVariableMarker[2] = { 0x25, 0x4C }; // "%L"
// The immediate whose bytes are the variable marker: it cannot be written.
inline constexpr std::int32_t kUnwritableImmediate = 0x254C;
// Bytes of a string that the interpreter keeps; the rest are passed over.
inline constexpr std::int32_t kMaxStringBytes = 255;
inline constexpr std::int32_t kMaxStringLength = 0xFFFF;

// Operator codes of If, on signed values.
enum IfOperator : std::uint16_t {
    kIfOr = 5, // (a | b) != 0
    kIfAnd = 6,
    kIfXor = 7,
    kIfNotEqual = 16,
    kIfEqual = 17,
    kIfLess = 18,
    kIfGreater = 19,
    kIfLessOrEqual = 20,
    kIfGreaterOrEqual = 21,
};

// Operator codes of Assign.
enum AssignOperator : std::uint16_t {
    kAssignSet = 0,
    kAssignAdd = 9,
    kAssignSubtract = 10,
    kAssignMultiply = 11,
    kAssignDivide = 12,
};

struct OperatorSymbol {
    std::uint16_t code;
    std::string_view symbol;
};

inline constexpr OperatorSymbol kIfOperators[] = {
    { kIfOr, "|" },
    { kIfAnd, "&" },
    { kIfXor, "^" },
    { kIfNotEqual, "!=" },
    { kIfEqual, "==" },
    { kIfLess, "<" },
    { kIfGreater, ">" },
    { kIfLessOrEqual, "<=" },
    { kIfGreaterOrEqual, ">=" },
};

inline constexpr OperatorSymbol kAssignOperators[] = {
    { kAssignSet, "=" },
    { kAssignAdd, "+=" },
    { kAssignSubtract, "-=" },
    { kAssignMultiply, "*=" },
    { kAssignDivide, "/=" },
};

// One operand as it stands in the file.
struct RawOperand {
    char kind = 0;
    bool isVariable = false; // V, I, X: given through the variable marker
    std::int32_t number = 0; // V, I: the immediate or the variable index; X: the index; W: the code
    std::uint32_t target = 0; // J, G: the file offset
    float real = 0.0f; // F
    const std::uint8_t* text = nullptr; // S, T: the bytes (not terminated)
    std::int32_t length = 0; // S, T: their count
    const std::uint8_t* header = nullptr; // G: the statement header passed over, or null
};

// A view of the code area with reads that stop at its end. `lead` bytes before the code
// belong to the same buffer (the signature, for the interpreter) and may be read at the
// negative positions down to -lead.
class CodeReader {
public:
    CodeReader(const std::uint8_t* code, std::int32_t size, std::int32_t lead = 0)
        : code_(code)
        , size_(size)
        , lead_(lead)
    {
    }

    // Whether `count` bytes from `pos` lie inside the readable bytes.
    bool Holds(std::int32_t pos, std::int32_t count) const
    {
        return pos >= -lead_ && count >= 0 && pos <= size_ && count <= size_ - pos;
    }
    bool HasMarker(std::int32_t pos) const
    {
        return code_[pos] == kMarkerByte && code_[pos + 1] == kMarkerByte;
    }
    bool HasVariableMarker(std::int32_t pos) const
    {
        return code_[pos] == kVariableMarker[0] && code_[pos + 1] == kVariableMarker[1];
    }
    std::uint16_t Big16(std::int32_t pos) const
    {
        return static_cast<std::uint16_t>(code_[pos] << 8 | code_[pos + 1]);
    }
    std::int16_t Little16(std::int32_t pos) const
    {
        return static_cast<std::int16_t>(code_[pos] | code_[pos + 1] << 8);
    }
    std::uint32_t Big32(std::int32_t pos) const
    {
        return static_cast<std::uint32_t>(code_[pos]) << 24 | static_cast<std::uint32_t>(code_[pos + 1]) << 16
            | static_cast<std::uint32_t>(code_[pos + 2]) << 8 | code_[pos + 3];
    }
    float Little32Float(std::int32_t pos) const
    {
        const std::uint32_t bits = static_cast<std::uint32_t>(code_[pos])
            | static_cast<std::uint32_t>(code_[pos + 1]) << 8
            | static_cast<std::uint32_t>(code_[pos + 2]) << 16
            | static_cast<std::uint32_t>(code_[pos + 3]) << 24;
        return std::bit_cast<float>(bits);
    }
    const std::uint8_t* At(std::int32_t pos) const { return code_ + pos; }
    std::int32_t Size() const { return size_; }

    // Reads one operand of `kind` at `pos` and moves `pos` past it; false, with `pos` left
    // where the operand starts, when it would read past the end of the code.
    bool ReadOperand(std::int32_t& pos, char kind, RawOperand& out) const
    {
        out.kind = kind;
        switch (kind) {
        case 'V':
        case 'I':
            if (!Holds(pos, 2))
                return false;
            if (HasVariableMarker(pos))
                return ReadVariable(pos, out);
            out.isVariable = false;
            out.number = static_cast<std::int16_t>(Big16(pos));
            pos += 2;
            return true;
        case 'X':
            if (!Holds(pos, 2))
                return false;
            if (HasVariableMarker(pos))
                return ReadVariable(pos, out);
            out.isVariable = false;
            out.number = 0;
            return true;
        case 'F':
            if (!Holds(pos, 4))
                return false;
            out.real = Little32Float(pos);
            pos += 4;
            return true;
        case 'S':
        case 'T':
            return ReadString(pos, out);
        case 'W':
            if (!Holds(pos, 2))
                return false;
            out.number = Big16(pos);
            pos += 2;
            return true;
        case 'G':
            return ReadIfTarget(pos, out);
        case 'J':
            if (!Holds(pos, 4))
                return false;
            out.target = Big32(pos);
            pos += 4;
            return true;
        default:
            return false;
        }
    }

private:
    bool ReadVariable(std::int32_t& pos, RawOperand& out) const
    {
        if (!Holds(pos, 4))
            return false;
        out.isVariable = true;
        out.number = Little16(pos + 2);
        pos += 4;
        return true;
    }

    bool ReadString(std::int32_t& pos, RawOperand& out) const
    {
        if (!Holds(pos, 2))
            return false;
        const std::int32_t length = Big16(pos);
        if (!Holds(pos + 2, length))
            return false;
        out.text = code_ + pos + 2;
        out.length = length;
        pos += 2 + length;
        return true;
    }

    bool ReadIfTarget(std::int32_t& pos, RawOperand& out) const
    {
        if (!Holds(pos, 2))
            return false;
        std::int32_t at = pos;
        out.header = nullptr;
        if (HasMarker(at)) {
            out.header = code_ + at;
            at += kHeaderSize;
        }
        if (!Holds(at, 4))
            return false;
        out.target = Big32(at);
        pos = at + 4;
        return true;
    }

    const std::uint8_t* code_;
    std::int32_t size_;
    std::int32_t lead_;
};

// The position a jump target leads to: the target minus 16, in 32 bits. Targets 0 to 15 lie
// in the signature (positions -16 to -1), which the marker scan passes on its way to the
// code; targets past 2^31 + 15 wrap to positions before the file.
constexpr std::int32_t PositionOfTarget(std::uint32_t target)
{
    return static_cast<std::int32_t>(target - static_cast<std::uint32_t>(kSignatureSize));
}

// Writing statements.
inline void PutBig16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

inline void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutBig16(out, static_cast<std::uint16_t>(v >> 16));
    PutBig16(out, static_cast<std::uint16_t>(v));
}

inline void PutHeader(std::vector<std::uint8_t>& out, std::uint16_t opcode)
{
    out.insert(out.end(), { kMarkerByte, kMarkerByte });
    PutBig16(out, opcode);
    out.insert(out.end(), { 0, 0, 0, 0 });
}

inline void PutVariable(std::vector<std::uint8_t>& out, std::int16_t index)
{
    const auto bits = static_cast<std::uint16_t>(index);
    out.insert(out.end(),
        { kVariableMarker[0], kVariableMarker[1], static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(bits >> 8) });
}

inline void PutImmediate(std::vector<std::uint8_t>& out, std::int16_t value)
{
    PutBig16(out, static_cast<std::uint16_t>(value));
}

inline void PutFloat(std::vector<std::uint8_t>& out, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

inline void PutString(std::vector<std::uint8_t>& out, std::string_view bytes)
{
    PutBig16(out, static_cast<std::uint16_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace script
