#pragma once

#include "graphics/model_data.h"
#include "graphics/shader_effect.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"
#include "world/object_list.h"

#include <cstdint>
#include <optional>
#include <vector>

class cChara;
class cMap;
class cPlayer;
class cSphere;
struct NumberedMapRecord;

// What the next character record of a load takes: the enemy-table row whose model, AI preset
// and numbers it gets (-1: none, the record keeps its own model) and its target flag (non-zero:
// a quest target; -1: the record places nothing).
struct SpawnListEntry {
    std::int32_t enemyRow = -1;
    std::int32_t targetFlag = 0;
};
static_assert(sizeof(SpawnListEntry) == 8);

inline constexpr int kMapFolderBytes = 260;

inline constexpr float kTriggerSphereRadius = 20.0f;

// The hit spheres of a character (spheres 1 to 5, cXmodel::spheres[0] to [4]) as the field uses
// them; sphere 3 is the attack sphere (kAttackSphere).
inline constexpr int kTouchSphere = 0; // the player's: touches trigger spheres and coins
inline constexpr int kBodySphere = 1; // what attacks hit
inline constexpr int kFullSphere = 3; // the full radius: what talking finds
inline constexpr int kInnerSphere = 4; // half the radius: keeps characters apart
inline constexpr const char* kSkinnedMeshEffect = "effect/skinnedmesh.fx";

// Everything that stands in the 3D field of the field scene: map models, the player, monsters
// and villagers, trigger spheres and dropped coins, each in one of four object lists that own
// them, and the cache of the models they show, kept from one map load to the next. Scripts
// load map placement files into it and spawn characters; the field scene updates it once a
// frame (every object, then the collision passes).
class cField {
public:
    // Init.
    cField();
    // Clear.
    ~cField();
    cField(const cField&) = delete;
    cField& operator=(const cField&) = delete;

    // Clear, then every setting back to its start: no device, quest mode, choices, cursor and
    // flags 0, the first map folder, both pending vectors (0, 0, 0, 1) and not set.
    void Init();
    // Teardown: the spawn list, the skinned-mesh effect, the character and map lists, the item
    // and sphere lists (their objects deleted), then the model cache. The item dropper lets go
    // of the item list. Init and the destructor run it too.
    void Clear();

    // Replaces the field's objects with what the placement member `name` lists (the model cache
    // and the skinned-mesh effect stay). Character records take their entries of the spawn list
    // in turn; the player takes the pending position and rotation unless the keep-overrides flag
    // is set. Afterwards the skip-characters flag is clear and the spawn list empty. A record the
    // reader refuses, or whose model cannot be placed, places nothing and is reported on stderr.
    void LoadMapFile(const char* name);

    // The model of row `index` of the table the current table choice selects, from the cache or
    // loaded into it; null when there is no such row or the file did not load. Stage paths take
    // the map folder. Sets the current model index.
    cModelData* GetModel(std::int32_t index);

    // One object made and appended to its list. A spawn without a model (null) places nothing,
    // returns null and says so on stderr.
    cSphere* SpawnSphere();
    cMap* SpawnMap(cModelData* model);
    // In quest mode the player takes the sword (weapon row 0).
    cPlayer* SpawnPlayer(cModelData* model);
    // A monster or villager with the current enemy row and target flag; in quest mode with its
    // AI preset, enemy row, attack sphere and target count.
    cChara* SpawnChara(cModelData* model);

    // AI kind 0 (none) for every character, the player's included.
    void DisableCharaAi();

    // Selects map folder n (0 to kMapFolderCount - 1) for the stage models of later loads;
    // false, and nothing changes, for any other n.
    bool SetMapFolder(std::int32_t n);

    // The frame: the maps, the characters (with the kill and target counts), the spheres and
    // coins, then the collision passes (field_collision.h).
    void Update();

    cPlayer* player; // the placed player; null until a load places one
    ModelList modelCache; // released only by Clear
    ObjectList sphereList; // trigger spheres (type 0)
    ObjectList itemList; // coins (type 1), appended by the item dropper
    ObjectList mapList; // map models (type 0)
    ObjectList charaList; // the player (type 1) and the other characters (type 2), in order made
    // Loaded by the field scene; every character links to this record, not to a copy.
    ShaderEffect skinnedEffect;
    gpu::Device* device;
    float sphereRadius;
    std::int32_t questMode; // non-zero in a quest
    std::int32_t tableChoice; // of the record being placed (kTableChoice*)
    std::int32_t modelIndex; // the index last given to GetModel
    std::int32_t spawnCursor; // the next spawn-list entry
    std::int32_t enemyRow; // of the character being placed; -1 for none
    std::int32_t targetFlag;
    std::uint8_t skipCharacters; // the next load leaves out the records of table choice 0
    std::uint8_t keepOverrides; // the pending position and rotation wait for a later load
    char mapFolder[kMapFolderBytes];
    std::vector<SpawnListEntry> spawnList;
    dx::Vec4 pendingPosition; // where the next load places the player, while its flag is set
    std::uint8_t pendingPositionSet;
    dx::Vec4 pendingRotation;
    std::uint8_t pendingRotationSet;

private:
    // The record's object, or null when it places nothing (reported).
    cChara* PlaceRecord(const char* name, const NumberedMapRecord& numbered);
    // The model index the record is placed with; none when it places nothing (reported).
    std::optional<std::int32_t> PlacedModelIndex(const char* name, const NumberedMapRecord& numbered);
    // For a character record, refused or not: its spawn-list entry taken, the model index it is
    // placed with; none when it places nothing.
    std::optional<std::int32_t> TakeSpawnListEntry(const char* name, const NumberedMapRecord& numbered);
    // The archive path of row `index` of the current table choice, in the map folder for a
    // stage; false when the choice has no such row.
    bool ModelPath(std::int32_t index, char (&path)[kMapFolderBytes], std::int32_t* skinned) const;
    // The player takes the pending position and rotation that are set.
    void ApplyPendingPlacement(cChara& placed);
    // Hit spheres 2, 4 and 5 of a character of radius r, sphere 2 in its translucent green.
    void CreateBodySpheres(cChara& chara, float r);
    // The body box fitted to the character's mesh, 2 below its centre.
    void CreateBodyBox(cChara& chara);
};
