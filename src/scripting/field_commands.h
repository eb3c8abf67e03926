/*
 * Declares the script commands that work on the field and binds each to its name. The handlers
 * share one signature, which lets the table below hold them as plain function pointers. Handlers
 * that take arguments read them by position from the operands, and those that work on the field
 * reach it through the player's owner. The two Get commands answer by writing a script variable.
 */
#pragma once

#include "scripting/script_commands.h"

// The commands that act on the owner's field: its map, characters and object lists
// (docs/scripting.md lists them).

void LoadMap(cScenarioPlayer& player, const ScriptOperands& operands);
void SpawnChara(cScenarioPlayer& player, const ScriptOperands& operands);
void SetCharaPosition(cScenarioPlayer& player, const ScriptOperands& operands);
// The three values reach the character unconverted, while CharaTurnTo takes degrees, so that 90
// there becomes about 1.57.
void SetCharaRotation(cScenarioPlayer& player, const ScriptOperands& operands);
void CharaDash(cScenarioPlayer& player, const ScriptOperands& operands);
// A move whose frame total comes out at 0 or less is made into one of a single frame, so that it
// still ends.
void CharaMoveTo(cScenarioPlayer& player, const ScriptOperands& operands);
void CharaTurnTo(cScenarioPlayer& player, const ScriptOperands& operands);
void CharaPlayMotion(cScenarioPlayer& player, const ScriptOperands& operands);
void ShowChara(cScenarioPlayer& player, const ScriptOperands& operands);
// Index -1 removes every character. Removing the player's own entry also clears the player
// pointers of the field and the owner.
void RemoveChara(cScenarioPlayer& player, const ScriptOperands& operands);
void WaitCharas(cScenarioPlayer& player, const ScriptOperands& operands);
void GetObjectFlag(cScenarioPlayer& player, const ScriptOperands& operands);
void SetPointA(cScenarioPlayer& player, const ScriptOperands& operands);
void SetCharaTalkScript(cScenarioPlayer& player, const ScriptOperands& operands);
void PushPair(cScenarioPlayer& player, const ScriptOperands& operands);
void SetPointB(cScenarioPlayer& player, const ScriptOperands& operands);
void GetPointAFlag(cScenarioPlayer& player, const ScriptOperands& operands);
void CharaPlayMotionOnce(cScenarioPlayer& player, const ScriptOperands& operands);
void CharaSetMotionEndRatio(cScenarioPlayer& player, const ScriptOperands& operands);
void SetSceneFlagD(cScenarioPlayer& player, const ScriptOperands& operands);
void SetCharaFloat(cScenarioPlayer& player, const ScriptOperands& operands);

// A command declared above is bound by this table only once it has a row here.
inline constexpr CommandBinding kFieldCommandBindings[] = {
    { "LoadMap", &LoadMap },
    { "SpawnChara", &SpawnChara },
    { "SetCharaPosition", &SetCharaPosition },
    { "SetCharaRotation", &SetCharaRotation },
    { "CharaDash", &CharaDash },
    { "CharaMoveTo", &CharaMoveTo },
    { "CharaTurnTo", &CharaTurnTo },
    { "CharaPlayMotion", &CharaPlayMotion },
    { "ShowChara", &ShowChara },
    { "RemoveChara", &RemoveChara },
    { "WaitCharas", &WaitCharas },
    { "GetObjectFlag", &GetObjectFlag },
    { "SetPointA", &SetPointA },
    { "SetCharaTalkScript", &SetCharaTalkScript },
    { "PushPair", &PushPair },
    { "SetPointB", &SetPointB },
    { "GetPointAFlag", &GetPointAFlag },
    { "CharaPlayMotionOnce", &CharaPlayMotionOnce },
    { "CharaSetMotionEndRatio", &CharaSetMotionEndRatio },
    { "SetSceneFlagD", &SetSceneFlagD },
    { "SetCharaFloat", &SetCharaFloat },
};
