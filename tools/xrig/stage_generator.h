#pragma once

#include "content_table.h"
#include "rig_description.h"
#include "stage_kit.h"

#include <string>

namespace xrig {

// The look of a generated field by its map folder.
struct FieldStyle {
    const char* name;
    float amplitude; // height of the rolling ground
    float trees; // trees per 100 x 100 units
    float rocks; // rocks per 100 x 100 units
    float pines; // share of the trees that are pines
};

// The look of a generated cave.
struct CaveStyle {
    const char* name;
    bool crystals; // crystal spikes in the rooms' corners
    bool crates; // crates and barrels along the walls (a dungeon), else boulders
    int extraLinks; // passages beyond those that join every room
};

// A stage row's layout family: "fild7_2" is family 7, variant 2 ("fild1" is family 1,
// variant 0; other names family 0).
struct RowFamily {
    int family = 0;
    int variant = 0;
};
RowFamily ParseRowFamily(const std::string& row);

// Makes the rig of a generated stage (materials by role, shapes, floor samples, start and
// spots); false with a reason for an unknown kind or style.
bool GenerateStage(const StageEntry& entry, Rig* rig, std::string* error);

// Side of the square a field of that family covers, and the rooms of a cave of it.
float FieldSize(const RowFamily& f, const std::string& style);
void CaveRooms(const RowFamily& f, int* across, int* deep);

void GenerateField(
    const FieldStyle& style, float size, const RowFamily& family, StageRandom& random, StageKit& kit);
void GenerateCave(const CaveStyle& style, int across, int deep, StageRandom& random, StageKit& kit);

} // namespace xrig
