/*
 * Turns the records of a map placement into live objects of the field and keeps the models they
 * show. A load empties the object lists, then takes each record through a choice of model index, a
 * lookup in the model cache and the spawn that fits its kind. The current table choice, model
 * index, enemy row and target flag pass between these steps as members, so the steps must run in
 * that order. Quest mode, map folder, device and spawn list are read along the way and have to be
 * set before the load.
 */
#include "world/field.h"

#include "content/enemy_table.h"
#include "content/model_tables.h"
#include "core/text_utils.h"
#include "platform/text/cp932.h"
#include "world/map.h"
#include "world/map_placement.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr float kSphereFraction = 0.7f; // spheres 1 and 2, the reduced heights
constexpr float kInnerSphereFraction = 0.5f; // sphere 5
constexpr float kAttackSphereReach = 0.7f; // how far ahead the attack sphere sits
constexpr float kBodyBoxDrop = -2.0f;
constexpr float kRaySegmentLength = -40.0f;
constexpr gpu::ColorF kBodySphereColour { 0, 1, 0, 0.3f };
constexpr std::int32_t kQuestPlayerModel = 0;
constexpr std::int32_t kTownPlayerModel = 1;
constexpr std::int32_t kSwordModel = 0;

// Character models drawn at 0.7 of their height (small and low creatures), and the ones drawn
// translucent.
constexpr std::int32_t kReducedHeightModels[]
    = { 21, 22, 23, 24, 35, 36, 37, 38, 39, 40, 41, 44, 45, 47, 48 };
constexpr std::int32_t kTranslucentModels[] = { 25, 26, 54 };

template <std::size_t N> bool Contains(const std::int32_t (&set)[N], std::int32_t value)
{
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

// The file of the row and whether it is skinned; false when the choice has no such row.
bool ModelRowFile(std::int32_t tableChoice, std::int32_t index, const char** file, std::int32_t* skinned)
{
    // The switch below indexes the tables without a check of its own, and its default takes every
    // remaining choice as the weapon table, so this test has to come first.
    if (!IsModelTableRow(tableChoice, index))
        return false;
    switch (tableChoice) {
    case kTableChoiceChara:
        *file = kCharaModelTable[index].file;
        *skinned = kCharaModelTable[index].skinned;
        return true;
    case kTableChoiceStage:
        *file = kStageModelTable[index].file;
        *skinned = kStageModelTable[index].skinned;
        return true;
    default:
        *file = kWeaponModelTable[index].file;
        *skinned = kWeaponModelTable[index].skinned;
        return true;
    }
}

// Whether a loaded model has anything to show: a frame tree or a whole-file mesh.
bool Loaded(const cModelData& model)
{
    return model.frameRoot || model.wholeMesh;
}

// The spawn position and rotation keep the record's own values even when ApplyPendingPlacement
// moves the player afterwards. The turn target starts equal to the rotation, so the two agree from
// the start.
void Place(cChara& placed, const MapPlacementRecord& record)
{
    placed.position = record.position;
    placed.rotation = record.rotation;
    placed.turnTarget = record.rotation;
    placed.spawnPosition = record.position;
    placed.spawnRotation = record.rotation;
}

} // namespace

// Init calls Clear before the device, the cursor and the other plain members have values, so Clear
// must not read them.
cField::cField()
{
    Init();
}

cField::~cField()
{
    Clear();
}

void cField::Init()
{
    Clear();
    device = nullptr;
    sphereRadius = kTriggerSphereRadius;
    questMode = 0;
    tableChoice = 0;
    modelIndex = 0;
    spawnCursor = 0;
    enemyRow = 0;
    targetFlag = 0;
    skipCharacters = 0;
    keepOverrides = 0;
    // With folder 0 the replacement in ModelPath swaps the folder name for itself, so stage paths
    // stay as the table has them until SetMapFolder picks another.
    std::strcpy(mapFolder, kMapFolders[0]);
    pendingPosition = { 0, 0, 0, 1 };
    pendingPositionSet = 0;
    pendingRotation = { 0, 0, 0, 1 };
    pendingRotationSet = 0;
}

void cField::Clear()
{
    spawnList.clear();
    spawnList.shrink_to_fit();
    gpu::SafeRelease(skinnedEffect.effect);
    skinnedEffect = ShaderEffect {};
    // The pointer does not own the player; the character list does, so it is dropped before that
    // list is emptied.
    player = nullptr;
    ClearObjectList(charaList);
    ClearObjectList(mapList);
    ClearItemList(itemList);
    ClearItemList(sphereList);
    for (ObjectList* list : { &charaList, &mapList, &itemList, &sphereList })
        list->shrink_to_fit();
    // The dropper appends to a list it only points to. It is detached only when that list is this
    // field's, so a dropper already given another list keeps it.
    if (GetItemDropper().ItemList() == &itemList)
        GetItemDropper().SetItemList(nullptr);
    // Last, because the objects in the lists were given pointers to models that the cache owns.
    modelCache.Clear();
}

void cField::LoadMapFile(const char* name)
{
    player = nullptr;
    ClearObjectList(mapList);
    ClearObjectList(charaList);
    ClearItemList(sphereList);
    ClearItemList(itemList);
    const MapPlacement placement = LoadMapPlacement(name);
    for (const NumberedMapRecord& numbered : placement.records) {
        const MapPlacementRecord& record = numbered.record;
        // Set again for each record, since GetModel and ModelPath read the member and SpawnPlayer
        // changes it when it fetches the sword.
        tableChoice = record.tableChoice;
        // A character-table record left out here never reaches PlaceRecord, so it takes no
        // spawn-list entry. If it is the player's, player stays null and the pending position and
        // rotation wait.
        if (skipCharacters && tableChoice == kTableChoiceChara)
            continue;
        if (tableChoice == kTableChoiceSphere) {
            if (numbered.Placeable())
                SpawnSphere()->position = record.position;
            continue;
        }
        cChara* placed = PlaceRecord(name, numbered);
        if (!placed)
            continue;
        // Place writes the position and rotation too, so the pending ones must come after it.
        Place(*placed, record);
        if (!keepOverrides && record.kind == kPlacementKindPlayer)
            ApplyPendingPlacement(*placed);
    }
    // These settings serve one load: the flag and the spawn list have to be filled again before
    // the next.
    skipCharacters = 0;
    spawnList.clear();
    spawnCursor = 0;
}

// The model is fetched before anything is made, so a record that fails leaves no half-built object
// in a list.
cChara* cField::PlaceRecord(const char* name, const NumberedMapRecord& numbered)
{
    const MapPlacementRecord& record = numbered.record;
    const std::optional<std::int32_t> index = PlacedModelIndex(name, numbered);
    if (!index)
        return nullptr;
    cModelData* model = GetModel(*index);
    if (!model) {
        char path[kMapFolderBytes] = "";
        std::int32_t skinned = 0;
        ModelPath(*index, path, &skinned);
        ReportMapPlacementRefusal(name,
            { numbered.number,
                "model \"" + plat::Cp932ToUtf8(path) + "\" (row " + std::to_string(*index) + " of the "
                    + ModelTableName(tableChoice) + " table) did not load; the record places nothing" });
        return nullptr;
    }
    switch (record.kind) {
    case kPlacementKindMap:
        return SpawnMap(model);
    case kPlacementKindPlayer:
        return SpawnPlayer(model);
    default:
        return SpawnChara(model);
    }
}

std::optional<std::int32_t> cField::PlacedModelIndex(const char* name, const NumberedMapRecord& numbered)
{
    const MapPlacementRecord& record = numbered.record;
    // Character records branch off before the Placeable test, because even a refused one has to
    // use up its spawn-list entry.
    if (record.kind == kPlacementKindChara)
        return TakeSpawnListEntry(name, numbered);
    if (!numbered.Placeable())
        return std::nullopt;
    std::int32_t index = record.modelIndex;
    if (record.kind == kPlacementKindPlayer)
        index = questMode ? kQuestPlayerModel : kTownPlayerModel;
    if (!AcceptPlacedModelIndex(name, numbered, index))
        return std::nullopt;
    return index;
}

// An entry of row -1 and target flag 0 does not move the cursor, so every later character record
// reads it again and keeps its own model. With the list {3, 1}, {-1, -1}, {-1, 0} the first record
// gets the model of enemy row 3, the second places nothing, and the third and all after it stay at
// cursor 2. Past the end of the list the default entry gives the same result.
std::optional<std::int32_t> cField::TakeSpawnListEntry(const char* name, const NumberedMapRecord& numbered)
{
    SpawnListEntry entry;
    const bool listed = spawnCursor >= 0 && static_cast<std::size_t>(spawnCursor) < spawnList.size();
    if (listed)
        entry = spawnList[static_cast<std::size_t>(spawnCursor)];
    std::int32_t index = numbered.record.modelIndex;
    if (IsEnemyRow(entry.enemyRow))
        index = kEnemyTable[entry.enemyRow].model;
    else if (entry.enemyRow != -1)
        std::fprintf(stderr,
            "field: enemy row %d of the spawn list is outside the enemy table (0 to %d); the character keeps "
            "its model index %d\n",
            entry.enemyRow, kEnemyRowCount - 1, index);
    // SpawnChara takes the row and the flag from these members, not from the entry.
    enemyRow = entry.enemyRow;
    targetFlag = entry.targetFlag;
    if (listed && (targetFlag == -1 || enemyRow != -1))
        ++spawnCursor;
    // A record refused by the reader or for its model index has taken its entry all the same,
    // so that the records after it keep theirs.
    if (targetFlag == -1 || !numbered.Placeable())
        return std::nullopt;
    if (!AcceptPlacedModelIndex(name, numbered, index))
        return std::nullopt;
    return index;
}

// Each value has its own flag and is used once: a pending position without a pending rotation
// leaves the rotation of the record in place.
void cField::ApplyPendingPlacement(cChara& placed)
{
    if (pendingPositionSet) {
        placed.position = pendingPosition;
        pendingPositionSet = 0;
    }
    if (pendingRotationSet) {
        placed.rotation = pendingRotation;
        placed.turnTarget = pendingRotation;
        pendingRotationSet = 0;
    }
}

bool cField::ModelPath(std::int32_t index, char (&path)[kMapFolderBytes], std::int32_t* skinned) const
{
    const char* file = nullptr;
    if (!ModelRowFile(tableChoice, index, &file, skinned))
        return false;
    std::snprintf(path, sizeof path, "%s", file);
    // The finished path is also the name GetModel searches the cache by, so the folder goes in
    // here: one stage row under two folders makes two cache entries.
    if (tableChoice == kTableChoiceStage)
        ReplaceAll(path, kMapFolders[0], mapFolder);
    return true;
}

cModelData* cField::GetModel(std::int32_t index)
{
    // Set even when the lookup fails. The spawns copy this index into their list entries, and
    // SpawnChara picks sizes by it, so GetModel has to be called for the model right before its
    // spawn.
    modelIndex = index;
    char path[kMapFolderBytes];
    std::int32_t skinned = 0;
    if (!ModelPath(index, path, &skinned)) {
        if (const char* table = ModelTableName(tableChoice))
            std::fprintf(stderr, "field: model index %d is not a row of the %s table (%d rows); no model\n",
                index, table, ModelTableRows(tableChoice));
        else
            std::fprintf(stderr, "field: table choice %d selects no model table; no model\n", tableChoice);
        return nullptr;
    }
    // A file is loaded once; one that did not load is not tried again.
    for (std::size_t i = 0; i < modelCache.size(); ++i) {
        const ModelListEntry& entry = modelCache.at(i);
        if (entry.model && std::strcmp(entry.name, path) == 0)
            return Loaded(*entry.model) ? entry.model.get() : nullptr;
    }
    // The growth of the cache is what tells whether AddModel made an entry.
    const std::size_t added = modelCache.size();
    modelCache.AddModel(device, path, skinned);
    if (modelCache.size() == added)
        return nullptr; // the path does not fit an entry
    cModelData* model = modelCache.at(added).model.get();
    return Loaded(*model) ? model : nullptr;
}

cSphere* cField::SpawnSphere()
{
    auto* sphere = new cSphere;
    sphere->Create(sphereRadius, device);
    sphere->position = { 0, 0, 0, 1 };
    // A sphere shows no model, so its entry carries 0 where the other spawns put model index and
    // table choice.
    sphereList.push_back({ sphere, kObjectMapOrSphere, 0, 0 });
    return sphere;
}

cMap* cField::SpawnMap(cModelData* model)
{
    if (!model) {
        std::fprintf(stderr, "field: a map model that did not load places no map\n");
        return nullptr;
    }
    auto* map = new cMap;
    map->AttachModel(device, model);
    map->position = { 0, 0, 0, 1 };
    map->mapFlag = 1;
    mapList.push_back({ map, kObjectMapOrSphere, modelIndex, tableChoice });
    return map;
}

cPlayer* cField::SpawnPlayer(cModelData* model)
{
    if (!model) {
        std::fprintf(stderr, "field: a player model that did not load places no player\n");
        return nullptr;
    }
    auto* hero = new cPlayer;
    hero->AttachModel(device, model);
    hero->position = { 0, 0, 0, 1 };
    hero->rotation = { 0, 0, 0, 1 };
    hero->scale = { 1, 1, 1, 1 };
    // Read after AttachModel and used as the radius the spheres are scaled from: a height of 10
    // gives touch and body spheres of 7, a full sphere of 10 and an inner sphere of 5.
    const float r = hero->height;
    hero->skinnedEffect = &skinnedEffect;
    hero->flags |= kDrawnFlag;
    hero->SetupShadow();
    CreateBodyBox(*hero);
    hero->spheres[kTouchSphere].Create(kSphereFraction * r, device);
    CreateBodySpheres(*hero, r);
    hero->lay.Create(device);
    hero->lay.offset.y = r;
    hero->lay.segment = { 0, 0, kRaySegmentLength, 1 };
    if (questMode) {
        hero->inQuestField = 1;
        // The weapon choice stays set after this; LoadMapFile selects the table anew for the next
        // record.
        tableChoice = kTableChoiceWeapon;
        if (cModelData* sword = GetModel(kSwordModel))
            hero->AttachSword(sword, &skinnedEffect);
        else
            std::fprintf(stderr, "field: the sword model did not load; the player has no sword\n");
    }
    charaList.push_back({ hero, kObjectPlayerOrCoin, modelIndex, tableChoice });
    player = hero;
    return hero;
}

cChara* cField::SpawnChara(cModelData* model)
{
    if (!model) {
        std::fprintf(stderr, "field: a character model that did not load places no character\n");
        return nullptr;
    }
    const std::int32_t row = enemyRow;
    // A row outside the enemy table, -1 included, falls back to AI kind 1.
    const std::int32_t ai = IsEnemyRow(row) ? kEnemyTable[row].aiKind : 1;
    auto* chara = new cChara;
    chara->AttachModel(device, model);
    float r = chara->height;
    // This must precede CreateBodySpheres, which scales from the reduced r. A height of 10 becomes
    // 7, and the body sphere then 0.7 of that, 4.9.
    if (Contains(kReducedHeightModels, modelIndex)) {
        r *= kSphereFraction;
        chara->height = r;
        for (cSphere& sphere : chara->spheres)
            sphere.height = r;
    }
    if (Contains(kTranslucentModels, modelIndex))
        chara->sortedFlag = 1;
    CreateBodySpheres(*chara, r);
    chara->skinnedEffect = &skinnedEffect;
    chara->SetupShadow();
    if (questMode) {
        // Counted once for each target as it is made; SettleDeath takes it off again when the
        // target dies.
        if (targetFlag != 0)
            GetProgressRecord().remainingTargets += 1;
        chara->target = targetFlag != 0;
        chara->SetAiKind(ai);
        chara->ApplyEnemyEntry(row);
        cSphere& attack = chara->spheres[kAttackSphere];
        attack.Create(r, device);
        // Ahead is negative z in the character's own space: with r = 10 the sphere's centre moves
        // 7 forward, so the sphere reaches 17 ahead if it started at the middle.
        attack.centre.z -= kAttackSphereReach * r;
    }
    CreateBodyBox(*chara);
    charaList.push_back({ chara, kObjectChara, modelIndex, tableChoice });
    return chara;
}

// Makes the three spheres that the player and the other characters share. The touch sphere is made
// only by SpawnPlayer and the attack sphere only by SpawnChara in quest mode.
void cField::CreateBodySpheres(cChara& chara, float r)
{
    cSphere& body = chara.spheres[kBodySphere];
    body.Create(kSphereFraction * r, device);
    body.material.diffuse = kBodySphereColour;
    body.material.ambient = kBodySphereColour;
    chara.spheres[kFullSphere].Create(r, device);
    chara.spheres[kInnerSphere].Create(kInnerSphereFraction * r, device);
}

void cField::CreateBodyBox(cChara& chara)
{
    chara.obb.Create(device, chara);
    chara.obb.offset.y = kBodyBoxDrop;
}

// The cast holds because only SpawnPlayer and SpawnChara append to this list here. The kind is
// written directly, without going through SetAiKind.
void cField::DisableCharaAi()
{
    for (ObjectListEntry& entry : charaList)
        if (entry.object)
            static_cast<cChara*>(entry.object)->aiKind = 0;
}

// Models already cached keep their old paths, and objects already placed do not change; only later
// calls of GetModel for stage rows see the new folder.
bool cField::SetMapFolder(std::int32_t n)
{
    if (n < 0 || n >= kMapFolderCount)
        return false;
    std::strcpy(mapFolder, kMapFolders[n]);
    return true;
}
