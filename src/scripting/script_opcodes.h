#pragma once

#include <cstdint>
#include <string_view>

// The script commands: for each opcode its name, the kinds of its operands in file order and
// whether it yields. The interpreter decodes by this table, and the script compiler
// (tools/scriptc) writes and reads statements by it, so positions always agree.
//
// Operand kinds (letters of `operands`):
//   V  value: the variable marker "%L" and a little-endian int16 variable index, or a
//      big-endian int16 immediate
//   I  variable index given as a value (the destination of Assign; written as an immediate)
//   X  variable: the marker and a little-endian int16 index; without the marker nothing is
//      read and variable 0 is meant
//   F  little-endian IEEE single
//   S  string: a big-endian uint16 byte count and that many CP932 bytes (a file or script name)
//   T  text shown on the screen, encoded as S
//   W  operator code, big-endian uint16
//   J  jump target: big-endian uint32 file offset
//   G  the jump of If: a statement header ("&&", the Goto opcode, four reserved bytes) that is
//      passed over when present, then J

namespace script {

inline constexpr int kOpcodeCount = 114;
inline constexpr int kMaxOperands = 5;

struct OpcodeInfo {
    std::string_view name; // empty for the opcodes that do nothing
    std::string_view operands; // kinds, one letter each
    bool yields;
    std::string_view operandNames; // blank-separated, for messages and listings
};

enum Opcode : std::uint16_t {
    kOpWait = 0,
    kOpEnd = 1,
    kOpIf = 13,
    kOpGoto = 14,
    kOpAssign = 15,
};

// clang-format off
inline constexpr OpcodeInfo kOpcodeTable[kOpcodeCount] = {
    { "Wait", "V", true, "frames" },
    { "End", "", true, "" },
    { "", "", false, "" },
    { "", "", false, "" },
    { "", "", false, "" },
    { "", "", false, "" },
    { "", "", false, "" },
    { "", "", false, "" },
    { "", "", false, "" },
    { "", "", false, "" },
    { "ShowName", "T", false, "name" },
    { "ShowMessage", "T", true, "text" },
    { "Nop3", "VVV", false, "a b c" },
    { "If", "VWVG", false, "a operator b target" },
    { "Goto", "J", false, "target" },
    { "Assign", "IWV", false, "variable operator value" },
    { "SetLayerImage", "VS", false, "layer image" },
    { "ShowLayer", "VSVVV", false, "layer image x y priority" },
    { "MoveLayer", "VVVVV", false, "layer x y frames unused" },
    { "FadeLayer", "VVVV", false, "layer from to frames" },
    { "SetLayerAlpha", "VV", false, "layer alpha" },
    { "Transition", "VVSV", true, "unused frames mask unused" },
    { "SetPicture", "S", false, "image" },
    { "ClearLayer", "V", false, "layer" },
    { "WaitLayer", "V", true, "layer" },
    { "SetLayerScale", "VV", false, "layer scale" },
    { "ScaleLayer", "VVVV", false, "layer from to frames" },
    { "SetLayerRotation", "VV", false, "layer degrees" },
    { "RotateLayer", "VVVV", false, "layer from to frames" },
    { "MirrorLayer", "VV", false, "layer flag" },
    { "SetMessageFrame", "S", false, "image" },
    { "LoadMap", "S", false, "file" },
    { "SetCameraEye", "FFF", false, "x y z" },
    { "SetCameraRotation", "FFF", false, "x y z" },
    { "MoveCameraEye", "FFFV", false, "x y z frames" },
    { "TurnCamera", "FFFV", false, "x y z frames" },
    { "SetLookPoint", "FFF", false, "x y z" },
    { "WaitCamera", "", true, "" },
    { "FieldTweenTo", "FFFV", false, "x y z frames" },
    { "ClearLookPoint", "", false, "" },
    { "SpawnChara", "V", false, "model" },
    { "SetCharaPosition", "VFFF", false, "chara x y z" },
    { "SetCharaRotation", "VFFF", false, "chara x y z" },
    { "CharaDash", "VV", false, "chara n" },
    { "CharaMoveTo", "VFFFV", false, "chara x y z frames" },
    { "CharaTurnTo", "VFV", false, "chara degrees frames" },
    { "FieldTurnCommand", "VVV", false, "a b frames" },
    { "CharaPlayMotion", "VVF", false, "chara motion time" },
    { "ShowChara", "VV", false, "chara flag" },
    { "RemoveChara", "V", false, "chara" },
    { "WaitCharas", "", true, "" },
    { "GetObjectFlag", "XV", false, "variable sphere" },
    { "ChainScript", "S", true, "script" },
    { "SetPointA", "FFF", false, "x y z" },
    { "SetCharaTalkScript", "VS", false, "chara script" },
    { "ClearChoices", "", false, "" },
    { "SetChoice", "VT", false, "index text" },
    { "OpenChoice", "", true, "" },
    { "GetChoice", "X", false, "variable" },
    { "FadeOut", "VV", false, "white frames" },
    { "FadeIn", "VV", false, "white frames" },
    { "OpenSaveLoad", "", true, "" },
    { "OpenQuestSelect", "", true, "" },
    { "SetSceneWord", "V", false, "value" },
    { "EndQuest", "V", true, "kind" },
    { "ShowSystemMessage", "T", true, "text" },
    { "AskYesNo", "T", true, "text" },
    { "GetLoadedFlag", "X", false, "variable" },
    { "SetSceneState18", "", true, "" },
    { "ClearLoadedFlag", "", false, "" },
    { "GetProgressWordB", "X", false, "variable" },
    { "SetSceneFlagC", "V", false, "flag" },
    { "WaitFade", "", true, "" },
    { "PushPair", "VV", false, "enemy target" },
    { "GetProgressWordA", "X", false, "variable" },
    { "SetScreenTone", "V", false, "kind" },
    { "SetTint", "V", false, "flag" },
    { "SetFieldImage", "V", false, "index" },
    { "SetPointB", "FFF", false, "x y z" },
    { "SetMapFolder", "V", false, "folder" },
    { "FieldCommandA", "", false, "" },
    { "GetPointAFlag", "X", false, "variable" },
    { "ClearProgressWordA", "", false, "" },
    { "SetProgressFlagB", "V", false, "flag" },
    { "CharaPlayMotionOnce", "VVF", false, "chara motion time" },
    { "CharaSetMotionEndRatio", "VVF", false, "chara mode ratio" },
    { "SetSceneFlagD", "", false, "" },
    { "SetSceneMode", "V", false, "flag" },
    { "ShowMessageWindow", "V", false, "flag" },
    { "SetCharaFloat", "VF", false, "chara value" },
    { "UnlockQuest", "V", false, "quest" },
    { "FieldTurnCommand2", "VV", false, "chara frames" },
    { "FieldProgressCommand", "", false, "" },
    { "FindFreeFlagA", "VX", false, "row variable" },
    { "SetFlagsA", "V", false, "row" },
    { "FindFreeFlagB", "VX", false, "row variable" },
    { "SetNextFlagB", "V", false, "row" },
    { "GetGold", "X", false, "variable" },
    { "AddGold", "V", false, "amount" },
    { "SetSceneFlagA", "", false, "" },
    { "GetSceneFlagB", "X", false, "variable" },
    { "SetSceneFlagB", "V", false, "flag" },
    { "GetQuestClearCount", "VX", false, "quest variable" },
    { "SetSceneWordB", "V", false, "value" },
    { "GetCounter", "VX", false, "index variable" },
    { "IncCounter", "V", false, "index" },
    { "GetPrice", "X", false, "variable" },
    { "SubGold", "V", false, "amount" },
    { "PlayBgm", "VV", false, "row ticks" },
    { "FadeOutBgm", "V", false, "ticks" },
    { "StopBgm", "", false, "" },
    { "PlaySe", "V", false, "row" },
    { "ReleaseMessageFrame", "", false, "" },
    { "ChainScript2", "SS", true, "unused script" },
};
// clang-format on

constexpr bool TableFitsTheDecoder()
{
    for (const OpcodeInfo& info : kOpcodeTable)
        if (info.operands.size() > kMaxOperands)
            return false;
    return true;
}
static_assert(TableFitsTheDecoder());

// The opcode of a command name, or -1.
constexpr int FindOpcode(std::string_view name)
{
    if (name.empty())
        return -1;
    for (int op = 0; op < kOpcodeCount; ++op)
        if (kOpcodeTable[op].name == name)
            return op;
    return -1;
}

} // namespace script
