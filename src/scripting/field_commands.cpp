// The commands wired with the field. Each comment names the decoded operands (operands.op[i]
// in file order) and the effect the field brings; until then the command only passes its
// operands. Character indices run 0 to the character count - 1; any other index does nothing.
#include "scripting/field_commands.h"

// op[0].text the map placement file. The field's keep-overrides flag := the owner's
// sceneMode, its quest mode := the owner's inQuest, cField::LoadMapFile, the owner's player :=
// the field's player, then cField::Update once.
void LoadMap(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the model index. Table choice 0, enemy row -1, cField::SpawnChara of
// cField::GetModel(model); a model index outside the table spawns nothing.
void SpawnChara(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1-3].real x, y, z: its position := (x, y, z, 1).
void SetCharaPosition(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1-3].real x, y, z: cChara::TurnTo((x, y, z, 1), 0 frames).
void SetCharaRotation(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].value n: cChara::Dash(n); a dash of no frames ends at once.
void CharaDash(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1-3].real x, y, z, op[4].value frames: cChara::MoveTo; a move
// of no frames ends at once.
void CharaMoveTo(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].real degrees, op[2].value frames:
// cChara::TurnTo((0, degrees x 0.017453292, 0, 1), frames).
void CharaTurnTo(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].value the motion, op[2].real the time: cChara::PlayMotion.
void CharaPlayMotion(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].value the flag: sets (non-zero) or clears the drawn bit
// 0x08000000 of its flag word.
void ShowChara(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value n: cScenarioPlayer::RemoveChara(n): -1 empties the field's character list, the
// player included (whose references then clear); n deletes entry n and moves the later
// entries down.
void RemoveChara(cScenarioPlayer&, const ScriptOperands&)
{
}

// No operands; the command yields. The wait-characters signal := 1: the run mode then holds
// the script until every character of the owner's list is idle (action state 1).
void WaitCharas(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].variable the destination, op[1].value n: the variable := the hit flag of entry n of
// the field's sphere list, 0 when n is not an index of that list.
void GetObjectFlag(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0-2].real x, y, z: the field's pending player position := (x, y, z, 1) and its flag := 1.
void SetPointA(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].text the script: the character's talk-script name.
void SetCharaTalkScript(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the enemy row, op[1].value the target flag: appends {row, flag} to the field's
// spawn list; a row outside the enemy table counts as -1.
void PushPair(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0-2].real x, y, z: the field's pending player rotation := (x, y, z, 1) and its flag := 1.
void SetPointB(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].variable the destination: the flag of the field's pending player position.
void GetPointAFlag(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].value the motion, op[2].real the time:
// cChara::PlayMotionOnce.
void CharaPlayMotionOnce(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].value the mode, op[2].real the ratio:
// cChara::SetMotionEndRatio.
void CharaSetMotionEndRatio(cScenarioPlayer&, const ScriptOperands&)
{
}

// No operands: the field's skip-characters flag := 1 (the next map load leaves out the records
// of table choice 0).
void SetSceneFlagD(cScenarioPlayer&, const ScriptOperands&)
{
}

// op[0].value the character, op[1].real the value: its return blend time.
void SetCharaFloat(cScenarioPlayer&, const ScriptOperands&)
{
}
