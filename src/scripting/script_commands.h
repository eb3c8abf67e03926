#pragma once

#include "scripting/script_format.h"

#include <array>
#include <cstdint>
#include <string_view>

class cScenarioPlayer;

// One operand of the statement being executed, decoded by its kind.
struct ScriptOperand {
    std::int32_t value; // V, I: the value (a variable's content or the immediate); W: the code
    std::int32_t variable; // X: the index of the variable named (not checked)
    std::int32_t position; // J, G: the position the target leads to; -1 outside every code
    float real; // F
    const char* text; // S, T: terminated, at most 255 bytes
};

// The operands of one statement in file order, and the storage of its strings.
struct ScriptOperands {
    ScriptOperand op[script::kMaxOperands];
    char texts[2][script::kMaxStringBytes + 1];
};

using CommandHandler = void (*)(cScenarioPlayer& player, const ScriptOperands& operands);

// A command's effect, bound to it by its name in the opcode table.
struct CommandBinding {
    std::string_view name;
    CommandHandler handler;
};

// The effect of every opcode; opcodes without an effect do nothing.
extern const std::array<CommandHandler, script::kOpcodeCount> kCommandHandlers;
