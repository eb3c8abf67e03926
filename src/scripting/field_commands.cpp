// The commands that act on the owner's field: the map load, its characters, the spawn list,
// the pending placement of the player and the trigger spheres. Character indices run 0 to the
// character count - 1; any other index does nothing, and so does every command of a player
// without an owner.
#include "scripting/field_commands.h"

#include "content/model_tables.h"
#include "graphics/collision_volumes.h"
#include "scripting/scenario_player.h"
#include "scripting/script_owner.h"
#include "world/chara.h"
#include "world/player.h"

#include <cstdio>

namespace {

using Ops = ScriptOperands;
using Player = cScenarioPlayer;

constexpr float kRadiansPerDegree = 0.017453292f;

dx::Vec4 PointAt(const Ops& o, int first)
{
    return { o.op[first].real, o.op[first + 1].real, o.op[first + 2].real, 1.0f };
}

cField* FieldOf(Player& p)
{
    return p.owner ? &p.owner->field : nullptr;
}

// Character op[0].value of the owner's field, or null.
cChara* CharaOf(Player& p, const Ops& o)
{
    return p.owner ? p.owner->Chara(o.op[0].value) : nullptr;
}

// A move of no frames would never end: the character would stay in its move state for ever
// (and WaitCharas with it). It takes one frame and ends on its target.
void EndMoveOfNoFrames(cChara& chara)
{
    if (chara.moveTween.total <= 0)
        chara.moveTween.SetPath(ToTween(chara.position), chara.moveTween.end, 1, 0);
}

} // namespace

void LoadMap(Player& p, const Ops& o)
{
    cScriptOwner* owner = p.owner;
    if (!owner)
        return;
    cField& field = owner->field;
    field.keepOverrides = owner->sceneMode;
    field.questMode = owner->inQuest;
    field.LoadMapFile(o.op[0].text);
    owner->player = field.player;
    field.Update();
}

// A model index outside the table, or a model that does not load, spawns nothing (the field
// says so).
void SpawnChara(Player& p, const Ops& o)
{
    cField* field = FieldOf(p);
    if (!field)
        return;
    field->tableChoice = kTableChoiceChara;
    field->enemyRow = -1;
    field->SpawnChara(field->GetModel(o.op[0].value));
}

void SetCharaPosition(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        chara->position = PointAt(o, 1);
}

void SetCharaRotation(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        chara->TurnTo(PointAt(o, 1), 0);
}

void CharaDash(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o)) {
        chara->Dash(o.op[1].value);
        EndMoveOfNoFrames(*chara);
    }
}

void CharaMoveTo(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o)) {
        chara->MoveTo(PointAt(o, 1), o.op[4].value);
        EndMoveOfNoFrames(*chara);
    }
}

void CharaTurnTo(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        chara->TurnTo({ 0.0f, o.op[1].real * kRadiansPerDegree, 0.0f, 1.0f }, o.op[2].value);
}

void CharaPlayMotion(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        chara->PlayMotion(o.op[1].value, o.op[2].real);
}

void ShowChara(Player& p, const Ops& o)
{
    cChara* chara = CharaOf(p, o);
    if (!chara)
        return;
    if (o.op[1].value != 0)
        chara->flags |= kDrawnFlag;
    else
        chara->flags &= ~kDrawnFlag;
}

void RemoveChara(Player& p, const Ops& o)
{
    p.RemoveChara(o.op[0].value);
}

void WaitCharas(Player& p, const Ops&)
{
    p.waitCharas = true;
}

void GetObjectFlag(Player& p, const Ops& o)
{
    cField* field = FieldOf(p);
    if (!field)
        return;
    const auto* sphere = static_cast<const cSphere*>(GetListObject(field->sphereList, o.op[1].value));
    p.WriteVariable(o.op[0].variable, sphere ? sphere->hitFlag : 0);
}

void SetPointA(Player& p, const Ops& o)
{
    if (cField* field = FieldOf(p)) {
        field->pendingPosition = PointAt(o, 0);
        field->pendingPositionSet = 1;
    }
}

void SetCharaTalkScript(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        std::snprintf(chara->talkScriptName, sizeof chara->talkScriptName, "%s", o.op[1].text);
}

// The field's load reports a row outside the enemy table and places the character as one of
// row -1 (its own model, AI kind 1, no numbers of a row).
void PushPair(Player& p, const Ops& o)
{
    if (cField* field = FieldOf(p))
        field->spawnList.push_back({ o.op[0].value, o.op[1].value });
}

void SetPointB(Player& p, const Ops& o)
{
    if (cField* field = FieldOf(p)) {
        field->pendingRotation = PointAt(o, 0);
        field->pendingRotationSet = 1;
    }
}

void GetPointAFlag(Player& p, const Ops& o)
{
    if (cField* field = FieldOf(p))
        p.WriteVariable(o.op[0].variable, field->pendingPositionSet);
}

void CharaPlayMotionOnce(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        chara->PlayMotionOnce(o.op[1].value, o.op[2].real);
}

void CharaSetMotionEndRatio(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        chara->SetMotionEndRatio(o.op[1].value, o.op[2].real);
}

void SetSceneFlagD(Player& p, const Ops&)
{
    if (cField* field = FieldOf(p))
        field->skipCharacters = 1;
}

void SetCharaFloat(Player& p, const Ops& o)
{
    if (cChara* chara = CharaOf(p, o))
        chara->returnBlendTime = o.op[1].real;
}
