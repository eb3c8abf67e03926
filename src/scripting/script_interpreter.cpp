// One statement: the marker test with its resynchronisation, the opcode, the operands by the
// opcode table, the command's effect.
#include "scripting/scenario_player.h"
#include "scripting/script_commands.h"
#include "scripting/script_format.h"

#include <algorithm>
#include <cstring>

namespace {

void Decode(
    const cScenarioPlayer& player, const script::RawOperand& raw, ScriptOperand& out, char* textStorage)
{
    switch (raw.kind) {
    case 'V':
    case 'I':
        out.value = raw.isVariable ? player.ReadVariable(raw.number) : raw.number;
        break;
    case 'X':
        out.variable = raw.number;
        break;
    case 'F':
        out.real = raw.real;
        break;
    case 'S':
    case 'T': {
        const std::int32_t kept = std::min(raw.length, script::kMaxStringBytes);
        std::memcpy(textStorage, raw.text, static_cast<std::size_t>(kept));
        std::memset(textStorage + kept, 0, static_cast<std::size_t>(script::kMaxStringBytes + 1 - kept));
        out.text = textStorage;
        break;
    }
    case 'W':
        out.value = raw.number;
        break;
    default: // J, G
        out.position = script::PositionOfTarget(raw.target);
        break;
    }
}

} // namespace

int cScenarioPlayer::Step()
{
    statementStart = position;
    // The signature before the code is read too (jump targets below 16 lead into it).
    const script::CodeReader code(codeBase, codeSize, codeBase ? script::kSignatureSize : 0);
    if (!code.Holds(position, 2))
        return EndOfCode();
    if (!code.HasMarker(position)) {
        position += 2;
        return 0;
    }
    if (!code.Holds(position, 4))
        return EndOfCode();
    const std::uint16_t opcode = code.Big16(position + 2);
    position += script::kHeaderSize;
    if (opcode >= script::kOpcodeCount)
        return 0;
    const script::OpcodeInfo& info = script::kOpcodeTable[opcode];
    ScriptOperands operands;
    int texts = 0;
    for (std::size_t i = 0; i < info.operands.size(); ++i) {
        script::RawOperand raw;
        if (!code.ReadOperand(position, info.operands[i], raw))
            return EndOfCode();
        char* storage = operands.texts[texts];
        if (raw.kind == 'S' || raw.kind == 'T')
            ++texts;
        Decode(*this, raw, operands.op[i], storage);
    }
    kCommandHandlers[opcode](*this, operands);
    return info.yields ? 1 : 0;
}

// A statement, or a marker test, that would read past the end of the code or before the
// file (a position outside both) ends the script as End does.
int cScenarioPlayer::EndOfCode()
{
    EndScript();
    return 1;
}

void cScenarioPlayer::EndScript()
{
    if (messageWindow.visible) {
        messageWindow.SlideOut();
        endAfterClose = true;
    } else {
        done = true;
    }
}
