#pragma once

#include <cstdint>

// The compiled-in model tables of the field: which X file a placement record or a spawned
// character loads. A table choice selects the table that a model index reads.

inline constexpr std::int32_t kTableChoiceChara = 0; // kCharaModelTable
inline constexpr std::int32_t kTableChoiceSphere = 1; // a trigger sphere: no model
inline constexpr std::int32_t kTableChoiceStage = 3; // kStageModelTable
inline constexpr std::int32_t kTableChoiceWeapon = 4; // kWeaponModelTable

inline constexpr int kModelNameBytes = 128;
inline constexpr int kModelFileBytes = 128;

// A character model: name is a Shift-JIS label the loader does not use; file is the archive
// path of the X file; skinned 1 loads it with its hierarchy and animation.
struct CharaModelEntry {
    char name[kModelNameBytes];
    char file[kModelFileBytes];
    std::int32_t skinned;
    std::int32_t reserved;
};

// A stage model (skinned 0: a static mesh) or the weapon (skinned 1).
struct StageModelEntry {
    char name[kModelNameBytes];
    char file[kModelFileBytes];
    std::int32_t skinned;
};

inline constexpr int kCharaModelEntrySize = 264;
inline constexpr int kStageModelEntrySize = 260;
static_assert(sizeof(CharaModelEntry) == kCharaModelEntrySize);
static_assert(sizeof(StageModelEntry) == kStageModelEntrySize);

inline constexpr int kCharaModelCount = 56;
inline constexpr int kStageModelCount = 38;
inline constexpr int kWeaponModelCount = 1;

extern const CharaModelEntry kCharaModelTable[kCharaModelCount];
// Paths inside "model/map/fild/" take the field's current map folder in place of "map/fild/".
extern const StageModelEntry kStageModelTable[kStageModelCount];
extern const StageModelEntry kWeaponModelTable[kWeaponModelCount];

inline constexpr int kMapFolderCount = 9;
// The folders stage models can come from, by the index the map-folder command passes; stage
// paths name the first one, which a field starts with.
extern const char* const kMapFolders[kMapFolderCount];

// The rows of the table a choice selects; 0 for a choice without a table (the trigger
// sphere's and every value other than 0, 3 and 4).
constexpr int ModelTableRows(std::int32_t tableChoice)
{
    switch (tableChoice) {
    case kTableChoiceChara:
        return kCharaModelCount;
    case kTableChoiceStage:
        return kStageModelCount;
    case kTableChoiceWeapon:
        return kWeaponModelCount;
    default:
        return 0;
    }
}

// "character model", "stage model" or "weapon model": the table a choice selects, for
// messages; null for a choice without a table.
constexpr const char* ModelTableName(std::int32_t tableChoice)
{
    switch (tableChoice) {
    case kTableChoiceChara:
        return "character model";
    case kTableChoiceStage:
        return "stage model";
    case kTableChoiceWeapon:
        return "weapon model";
    default:
        return nullptr;
    }
}

// Whether index names a row of the table the choice selects.
constexpr bool IsModelTableRow(std::int32_t tableChoice, std::int32_t index)
{
    return index >= 0 && index < ModelTableRows(tableChoice);
}
