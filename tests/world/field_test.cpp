// Loading placement files into the field: the lists, the spawn list, the player's placement,
// the model cache and the models, and what the spawns give each object.
#include "field_fixture.h"
#include "world/geometry.h"
#include "world/map.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace fieldtest;

// Four character records of the villager (row 2) after the town stage.
const char* const kFourVillagers = "map stage 7 0 0 0 0 0 0\n"
                                   "chara chara 2 10 0 0 0 0 0\n"
                                   "chara chara 2 20 0 0 0 0 0\n"
                                   "chara chara 2 30 0 0 0 0 0\n"
                                   "chara chara 2 40 0 0 0 0 0\n";

// Every test here starts on a fresh field over one archive that holds all the maps below. A test
// picks its map by name in Load, and the three helpers reduce the resulting lists to plain
// vectors, so that a whole load can be compared with one expected value.
class Field : public FieldFixture {
protected:
    void SetUp() override
    {
        // StartWith also sets up the progress record, the random seed, the skinned effect and the
        // item dropper, so a test may call Load right away. The maps compiled with `true` use raw
        // lines, which mapc is given --allow-raw for. A raw line spells out a record's kind, table
        // choice, model index, position, rotation and last field, which is how values such as nan
        // or an unknown kind get into a file.
        StartWith({
            { "map/arena.dat", GameMember("map/arena.dat") },
            { "map/duel.dat", FixtureMap("duel") },
            { "map/four.dat", CompileMap(kFourVillagers) },
            { "map/field.dat", CompileMap("map stage 6 0 0 0 0 0 0\nmap stage 7 0 0 0 0 0 0\n") },
            { "map/sizes.dat",
                CompileMap("chara chara 17 0 0 0 0 0 0\nchara chara 21 20 0 0 0 0 0\n"
                           "chara chara 25 40 0 0 0 0 0\n") },
            { "map/missing.dat",
                CompileMap("map stage 7 0 0 0 0 0 0\nchara chara 27 0 0 0 0 0 0\n"
                           "chara chara 3 0 0 0 0 0 0\nchara chara 2 0 0 0 0 0 0\n") },
            // The count claims one record more than the file holds. The reader refuses records 1,
            // 2 and 5; record 4 is refused when placed: the row the spawn list gives it is not a
            // row of its table (the weapon's).
            { "map/bad.dat",
                CompileMap("count 8\n"
                           "map stage 7 0 0 0 0 0 0\n"
                           "raw 5 0 0  0 0 0 1  0 0 0 1  0\n"
                           "raw 0 3 40  0 0 0 1  0 0 0 1  0\n"
                           "player chara 0 10 0 10 0 0 0\n"
                           "raw 2 4 0  0 0 0 1  0 0 0 1  0\n"
                           "raw 2 0 2  nan 0 0 1  0 0 0 1  0\n"
                           "chara chara 2 20 0 20 0 0 0\n",
                    true) },
            // Character records the reader refuses (a table choice without a table, a position
            // and a rotation that are not finite), a refused sphere record of the character
            // kind, and villagers after each.
            { "map/refused.dat",
                CompileMap("map stage 7 0 0 0 0 0 0\n"
                           "raw 2 2 2  0 0 0 1  0 0 0 1  0\n"
                           "chara chara 2 10 0 0 0 0 0\n"
                           "raw 2 0 2  nan 0 0 1  0 0 0 1  0\n"
                           "chara chara 2 20 0 0 0 0 0\n"
                           "raw 2 0 2  0 0 0 1  0 inf 0 1  0\n"
                           "raw 2 1 0  nan 0 0 1  0 0 0 1  0\n"
                           "chara chara 2 30 0 0 0 0 0\n",
                    true) },
            // With characters skipped: a refused character-table record, then a character of
            // the stage table, which is not skipped.
            { "map/skipped.dat",
                CompileMap("raw 2 0 2  nan 0 0 1  0 0 0 1  0\n"
                           "chara stage 7 0 0 0 0 0 0\n",
                    true) },
        });
    }

    // Reads the row kept in the list entry, which is the one the character was placed with: for a
    // record whose model a spawn-list entry replaced, it is the replacement, not the row written
    // in the map.
    std::vector<std::int32_t> ModelIndices() const
    {
        std::vector<std::int32_t> indices;
        for (const ObjectListEntry& e : field.charaList)
            indices.push_back(e.modelIndex);
        return indices;
    }
    // One value per placed character, in list order, so it lines up with ModelIndices; a record
    // that placed nothing leaves no gap in either.
    std::vector<std::uint8_t> Targets()
    {
        std::vector<std::uint8_t> targets;
        for (std::size_t i = 0; i < field.charaList.size(); ++i)
            targets.push_back(Chara(static_cast<std::int32_t>(i)).target);
        return targets;
    }
    // The names come in the order in which the models were first asked for, and models that failed
    // to load are among them, since the cache keeps an entry for those too.
    std::vector<std::string> CachedNames()
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < field.modelCache.size(); ++i)
            names.push_back(field.modelCache.at(i).name);
        return names;
    }
};

TEST_F(Field, TheArenaFillsTheFourListsInFileOrder)
{
    Load("map/arena.dat", false);
    ASSERT_EQ(field.mapList.size(), 1u);
    EXPECT_EQ(field.mapList[0].type, kObjectMapOrSphere);
    EXPECT_EQ(field.mapList[0].modelIndex, kTownStage);
    EXPECT_EQ(field.mapList[0].tableChoice, kTableChoiceStage);
    // The list stores a base pointer, so the dynamic_cast proves that a cMap was created and not
    // merely that the entry is labelled as a map.
    auto* map = dynamic_cast<cMap*>(field.mapList[0].object);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapFlag, 1);

    ASSERT_EQ(field.charaList.size(), 5u);
    EXPECT_EQ(field.player, GetListObject(field.charaList, 0));
    const std::int32_t types[]
        = { kObjectPlayerOrCoin, kObjectChara, kObjectChara, kObjectChara, kObjectChara };
    const std::int32_t models[] = { kTownPlayerRow, kPumpkinRow, kPumpkinRow, kVillagerRow, kVillagerRow };
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(field.charaList[i].type, types[i]) << i;
        EXPECT_EQ(field.charaList[i].modelIndex, models[i]) << i;
        EXPECT_EQ(field.charaList[i].tableChoice, kTableChoiceChara) << i;
        const cChara& c = Chara(static_cast<std::int32_t>(i));
        EXPECT_EQ(c.skinnedEffect, &field.skinnedEffect) << i;
        EXPECT_EQ(c.aiKind, 0) << i; // no AI outside quests
        // In town no character has a live attack sphere; in a quest the monsters do, as the quest
        // test below checks.
        EXPECT_EQ(c.spheres[kAttackSphere].registration, nullptr) << i;
        EXPECT_EQ(c.obb.offset.y, -2.0f) << i;
    }
    // Placement copies the record's rotation to three places: the current one, the one turned
    // toward and the spawn one. The spawn copies must stay as the map gave them, because a fall
    // out of the world in town puts the player back there.
    const cChara& pumpkin = Chara(1);
    EXPECT_EQ(pumpkin.position.x, 100.0f);
    EXPECT_EQ(pumpkin.position.z, 40.0f);
    EXPECT_FLOAT_EQ(pumpkin.rotation.y, kPi);
    EXPECT_FLOAT_EQ(pumpkin.turnTarget.y, kPi);
    EXPECT_EQ(pumpkin.spawnPosition.z, 40.0f);
    EXPECT_FLOAT_EQ(pumpkin.spawnRotation.y, kPi);

    ASSERT_EQ(field.sphereList.size(), 1u);
    const auto& trigger = *static_cast<cSphere*>(field.sphereList[0].object);
    EXPECT_EQ(trigger.height, 20.0f);
    EXPECT_EQ(trigger.position.z, -120.0f);
    // One past the end and a negative index both give null instead of reading outside the list.
    EXPECT_EQ(GetListObject(field.sphereList, 1), nullptr);
    EXPECT_EQ(GetListObject(field.sphereList, -1), nullptr);
}

TEST_F(Field, ThePlayerIsRowZeroWithTheSwordInAQuestAndRowOneWithoutInTown)
{
    // Both loads run on the same field, so the second pass also shows that a quest player's sword
    // does not carry over into town.
    for (const bool quest : { true, false }) {
        SCOPED_TRACE(quest);
        Load("map/arena.dat", quest);
        const cPlayer& p = Hero();
        const std::int32_t row = quest ? kPlayerRow : kTownPlayerRow;
        EXPECT_EQ(field.charaList[0].modelIndex, quest ? 0 : row);
        EXPECT_EQ(field.charaList[0].tableChoice, quest ? kTableChoiceWeapon : kTableChoiceChara);
        EXPECT_EQ(p.weapon != nullptr, quest);
        if (quest) {
            EXPECT_EQ(p.weapon->skinnedEffect, &field.skinnedEffect);
        }
        const float r = p.height;
        // Must hold before the ratios below mean anything: with a height of zero each of them
        // would pass as 0 == 0.
        EXPECT_GT(r, 0.0f);
        EXPECT_FLOAT_EQ(p.spheres[0].height, 0.7f * r);
        EXPECT_FLOAT_EQ(p.spheres[1].height, 0.7f * r);
        EXPECT_EQ(p.spheres[1].material.diffuse.g, 1.0f);
        EXPECT_EQ(p.spheres[1].material.ambient.a, 0.3f);
        EXPECT_EQ(p.spheres[kAttackSphere].registration, nullptr);
        EXPECT_FLOAT_EQ(p.spheres[3].height, r);
        EXPECT_FLOAT_EQ(p.spheres[4].height, 0.5f * r);
        EXPECT_EQ(p.lay.offset.y, r);
        EXPECT_EQ(p.lay.segment.z, -40.0f);
        EXPECT_NE(p.flags & kDrawnFlag, 0u);
    }
    // Each of these files is needed by just one kind of player, yet all are cached after both
    // loads: a load adds to the model cache without emptying it, and adds no name twice.
    const std::vector<std::string> cached = CachedNames();
    for (const char* file : { CharaFile(kPlayerRow), CharaFile(kTownPlayerRow), kWeaponModelTable[0].file })
        EXPECT_EQ(std::count(cached.begin(), cached.end(), file), 1) << file;
}

// A case for four villager records (row 2). An entry of `list` is an enemy row and a target flag;
// `models` and `targets` have fewer than four values when an entry makes its record place nothing.
struct SpawnListCase {
    const char* what;
    std::vector<SpawnListEntry> list;
    std::vector<std::int32_t> models; // of the characters placed, in order
    std::vector<std::uint8_t> targets;
};

TEST_F(Field, CharacterRecordsTakeTheSpawnListInTurn)
{
    // How the entries are used up: with { 12, 1 } first, record 0 becomes model 21 and a target. A
    // target of -1 spends both the entry and the record, so three characters remain and the next
    // record gets the pumpkin. An entry { -1, 1 } is never stepped past: all four villagers stay
    // row 2 and become targets, and the pumpkin after it is not reached. Row 500 is stepped past,
    // but only its target flag takes effect.
    const SpawnListCase cases[] = {
        { "an empty list", {}, { 2, 2, 2, 2 }, { 0, 0, 0, 0 } },
        { "a row then a list of no row", { { 12, 1 }, { -1, 0 } }, { 21, 2, 2, 2 }, { 1, 0, 0, 0 } },
        { "target -1 places nothing", { { kPumpkinEnemy, -1 }, { kPumpkinEnemy, 1 } }, { 17, 2, 2 },
            { 1, 0, 0 } },
        { "an entry without a row applies to every later record", { { -1, 1 }, { kPumpkinEnemy, 0 } },
            { 2, 2, 2, 2 }, { 1, 1, 1, 1 } },
        { "rows outside the table keep the record's model", { { 500, 1 }, { kPumpkinEnemy, 0 } },
            { 2, 17, 2, 2 }, { 1, 0, 0, 0 } },
    };
    for (const SpawnListCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the target count from zero, so that the number checked below comes from this
        // case's load alone.
        GetProgressRecord().Reset();
        field.spawnList = c.list;
        // Captured only to keep the test output quiet; what is reported for a bad row is not
        // checked here.
        testing::internal::CaptureStderr();
        Load("map/four.dat", true);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ModelIndices(), c.models);
        EXPECT_EQ(Targets(), c.targets);
        EXPECT_EQ(GetProgressRecord().remainingTargets, std::count(c.targets.begin(), c.targets.end(), 1));
        // A load uses up the list whatever is left in it and rewinds the cursor, so a list serves
        // one load and has to be set again before the next.
        EXPECT_TRUE(field.spawnList.empty());
        EXPECT_EQ(field.spawnCursor, 0);
    }
}

TEST_F(Field, QuestCharactersGetTheirRowAiAndAttackSphereAndTownOnesNone)
{
    // Three entries for four records: characters 0 to 2 take them in turn and character 3 finds
    // none. Two of the three are targets, hence the count of 2.
    field.spawnList = { { kPumpkinEnemy, 1 }, { 12, 0 }, { kPumpkinEnemy, 1 } };
    Load("map/four.dat", true);
    EXPECT_EQ(GetProgressRecord().remainingTargets, 2);
    const cChara& pumpkin = Chara(0);
    EXPECT_EQ(pumpkin.status.hp, 65);
    EXPECT_EQ(pumpkin.aiKind, 1);
    const float r = pumpkin.height;
    EXPECT_FLOAT_EQ(pumpkin.spheres[kAttackSphere].height, r);
    // The attack sphere lies 0.7 of the height further toward -z than sphere 3, in the character's
    // own space.
    EXPECT_FLOAT_EQ(pumpkin.spheres[kAttackSphere].centre.z, pumpkin.spheres[3].centre.z - 0.7f * r);
    const cChara& villager = Chara(3); // no entry left: row -1, the empty row
    // The empty row overwrites the status as any other row would, so HP is 0 here, while a
    // character placed in town keeps the 45 it was constructed with. The AI is given all the same.
    EXPECT_EQ(villager.status.hp, 0);
    EXPECT_EQ(villager.aiKind, 1);
    field.DisableCharaAi();
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Chara(i).aiKind, 0) << i;

    // The same in town: no counting, no AI, no row.
    GetProgressRecord().Reset();
    // The same entry that gave HP 65 and a target in the quest; were it applied in town, the
    // checks below would see 65 and a count of 1.
    field.spawnList = { { kPumpkinEnemy, 1 } };
    Load("map/four.dat", false);
    EXPECT_EQ(GetProgressRecord().remainingTargets, 0);
    EXPECT_EQ(Chara(0).target, 0);
    EXPECT_EQ(Chara(0).aiKind, 0);
    EXPECT_EQ(Chara(0).status.hp, 45); // the construction value
}

TEST_F(Field, SmallCreaturesAreReducedAndAngelsTranslucent)
{
    // The spawn list is empty, so the three records keep their own rows 17, 21 and 25.
    Load("map/sizes.dat", true);
    const cChara& pumpkin = Chara(0);
    const cChara& rabbit = Chara(1); // the pumpkin's file under the rabbit's row
    const cChara& angel = Chara(2);
    // Rabbit and pumpkin share one model file, so their heights differ just by the rabbit row's
    // factor of 0.7. The factor multiplies the usual ratios: sphere 1 is 0.7 * 0.7 = 0.49 of r,
    // and sphere 4 is 0.5 * 0.7 = 0.35.
    const float r = pumpkin.height;
    EXPECT_FLOAT_EQ(rabbit.height, 0.7f * r);
    EXPECT_FLOAT_EQ(rabbit.spheres[1].height, 0.49f * r);
    EXPECT_FLOAT_EQ(rabbit.spheres[3].height, 0.7f * r);
    EXPECT_FLOAT_EQ(rabbit.spheres[4].height, 0.35f * r);
    EXPECT_FLOAT_EQ(rabbit.spheres[kAttackSphere].height, 0.7f * r);
    EXPECT_FLOAT_EQ(rabbit.spheres[0].height, 0.7f * r); // set, though never created
    EXPECT_EQ(pumpkin.sortedFlag, 0);
    EXPECT_EQ(rabbit.sortedFlag, 0);
    // The angel's row is filled with the villager's file, so the flag has to come from the row
    // number and not from the model.
    EXPECT_EQ(angel.sortedFlag, 1);
}

TEST_F(Field, SkippingCharactersPlacesMapsAndSpheresOnlyOnce)
{
    // The flag covers the player as well, and it lasts for one load: the load clears it, and the
    // second load below places all five characters. The spawn list is dropped even though no
    // character was there to use it.
    field.skipCharacters = 1;
    field.spawnList = { { kPumpkinEnemy, 1 } };
    Load("map/arena.dat", false);
    EXPECT_EQ(field.mapList.size(), 1u);
    EXPECT_EQ(field.sphereList.size(), 1u);
    EXPECT_TRUE(field.charaList.empty());
    // Load ends with an update, so cField::Update has to cope with a field that has no player.
    EXPECT_EQ(field.player, nullptr);
    EXPECT_EQ(field.skipCharacters, 0);
    EXPECT_TRUE(field.spawnList.empty());
    Load("map/arena.dat", false);
    EXPECT_EQ(field.charaList.size(), 5u);
}

struct PendingCase {
    const char* what;
    const char* map;
    std::uint8_t keepOverrides;
    bool placed; // the player took the pending position and rotation
};

TEST_F(Field, ThePlayerTakesThePendingPositionAndRotationUnlessKept)
{
    // Cases run on one field and leave pending values behind when they are not taken, so the loop
    // sets all of them again each time.
    const PendingCase cases[] = {
        { "taken", "map/arena.dat", 0, true },
        { "kept for a later load", "map/arena.dat", 1, false },
        { "a map without a player", "map/four.dat", 0, false },
    };
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(c.what);
        field.pendingPosition = { -50, 0, 30, 1 };
        field.pendingPositionSet = 1;
        field.pendingRotation = { 0, 1.5f, 0, 1 };
        field.pendingRotationSet = 1;
        field.keepOverrides = c.keepOverrides;
        // LoadMapFile is called directly, without the update that Load adds, so the player is seen
        // exactly as placed.
        field.LoadMapFile(c.map);
        // The two flags are cleared when a player takes the values and at no other time: with
        // keepOverrides set, or with no player in the map, they wait for a later load.
        EXPECT_EQ(field.pendingPositionSet, c.placed ? 0 : 1);
        EXPECT_EQ(field.pendingRotationSet, c.placed ? 0 : 1);
        if (!field.player)
            continue;
        const cPlayer& p = Hero();
        // 100 is the position in the map's player record. The spawn position below keeps it even
        // when the pending one is taken, so a fall in town leads back to the map's place.
        EXPECT_EQ(p.position.x, c.placed ? -50.0f : 100.0f);
        EXPECT_EQ(p.rotation.y, c.placed ? 1.5f : 0.0f);
        EXPECT_EQ(p.turnTarget.y, c.placed ? 1.5f : 0.0f);
        EXPECT_EQ(p.spawnPosition.x, 100.0f); // the record's
        EXPECT_EQ(p.spawnRotation.y, 0.0f);
        // Characters never take it.
        EXPECT_EQ(Chara(1).position.x, 100.0f);
    }
}

TEST_F(Field, StageModelsInTheFieldFolderComeFromTheMapFolder)
{
    Load("map/field.dat", false);
    EXPECT_EQ(CachedNames(), (std::vector<std::string> { StageFile(kFieldStage), StageFile(kTownStage) }));
    // An index without a folder is refused and leaves the current folder as it was.
    EXPECT_FALSE(field.SetMapFolder(9));
    EXPECT_FALSE(field.SetMapFolder(-1));
    EXPECT_STREQ(field.mapFolder, "map/fild/");
    ASSERT_TRUE(field.SetMapFolder(2));
    EXPECT_STREQ(field.mapFolder, "map/dan/");
    Load("map/field.dat", false);
    // The cache goes by the final path: the stage of row 6 gets a second entry under the new
    // folder beside the old one, while the town stage, which does not depend on the folder, is
    // found again.
    EXPECT_EQ(CachedNames(),
        (std::vector<std::string> {
            StageFile(kFieldStage), StageFile(kTownStage), "model/map/dan/fild1.x" }));
    EXPECT_EQ(field.mapList.size(), 2u);
}

// A second load takes every model from the cache: with the models gone from the archive it
// places the same objects on the same models, and no model file is asked for.
TEST_F(Field, ASecondLoadReadsNoModelFile)
{
    Load("map/duel.dat", true);
    const std::vector<std::string> names = CachedNames();
    // The addresses are kept to tell a reused model from one loaded again under the same name.
    std::vector<const cModelData*> models;
    for (std::size_t i = 0; i < field.modelCache.size(); ++i)
        models.push_back(field.modelCache.at(i).model.get());
    // Drops every member under model/, textures included, so any attempt to read one during the
    // second load fails and is reported on stderr, where the search for "model" finds it.
    KeepMembers([](const std::string& name) { return !name.starts_with("model/"); });

    testing::internal::CaptureStderr();
    Load("map/duel.dat", true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("model"), std::string::npos) << err;
    ASSERT_EQ(CachedNames(), names);
    for (std::size_t i = 0; i < field.modelCache.size(); ++i)
        EXPECT_EQ(field.modelCache.at(i).model.get(), models[i]);
    EXPECT_EQ(field.mapList.size(), 1u);
    EXPECT_EQ(field.charaList.size(), 2u);
    EXPECT_NE(Hero().weapon, nullptr);
}

TEST_F(Field, MalformedFilesPlaceTheirSoundRecordsAndReportTheRest)
{
    // Record 4 takes this single entry. Its model index 0 becomes the pumpkin's 17, but its table
    // choice still names the weapon table, which has one row, so it is refused at placement.
    field.spawnList = { { kPumpkinEnemy, 1 } };
    testing::internal::CaptureStderr();
    Load("map/bad.dat", true);
    // The 340 bytes are a 4-byte count and 7 records of 48 bytes. The whole file is read before
    // anything is placed, which is why record 5 is reported ahead of record 4. The text is
    // compared exactly, so one more message from this load would fail the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "map placement \"map/bad.dat\": counts 8 records but its 340 bytes hold 7 whole ones; only those are "
        "read\n"
        "map placement \"map/bad.dat\": record 1: kind 5 is none of 0 (map model), 1 (player) and 2 "
        "(character); the record is refused\n"
        "map placement \"map/bad.dat\": record 2: model index 40 lies outside the 38 rows of the stage model "
        "table; the record is refused\n"
        "map placement \"map/bad.dat\": record 5: position (nan, 0, 0, 1) is not finite; the record is "
        "refused\n"
        "map placement \"map/bad.dat\": record 4: model index 17 lies outside the 1 rows of the weapon "
        "model table; the record is refused\n");
    EXPECT_EQ(field.mapList.size(), 1u);
    EXPECT_EQ(field.player, GetListObject(field.charaList, 0));
    // The refused character took its spawn-list entry: the one after it finds none left and
    // keeps its own model, no target.
    EXPECT_EQ(ModelIndices(), (std::vector<std::int32_t> { 0, kVillagerRow }));
    EXPECT_EQ(Targets(), (std::vector<std::uint8_t> { 0, 0 }));
    // The entry's target flag must not be counted when its record is refused: a target that was
    // never placed could not be killed, and the count would not reach zero.
    EXPECT_EQ(GetProgressRecord().remainingTargets, 0);
}

// The reader's refusals take their spawn-list entries as placed records do, so a quest's
// monsters after them keep their own rows and targets; a sphere record and a skipped one take
// none.
TEST_F(Field, RefusedCharacterRecordsStillTakeTheirSpawnListEntries)
{
    constexpr std::int32_t kRabbitEnemy = 12;
    // The refused records 1, 3 and 5 take the pumpkin entries 0, 2 and 4, and the villager records
    // 2, 4 and 7 take the rabbit entries 1, 3 and 5. If refusals took none, a pumpkin would show
    // up in ModelIndices; if the refused sphere record 6 took one, the last villager would get the
    // final pumpkin entry and be a target.
    field.spawnList = { { kPumpkinEnemy, 1 }, { kRabbitEnemy, 0 }, { kPumpkinEnemy, 1 }, { kRabbitEnemy, 1 },
        { kPumpkinEnemy, 1 }, { kRabbitEnemy, 0 }, { kPumpkinEnemy, 1 } };
    testing::internal::CaptureStderr();
    Load("map/refused.dat", true);
    const std::string refusals = testing::internal::GetCapturedStderr();
    for (const char* record : { "record 1: table choice 2", "record 3: position", "record 5: rotation",
             "record 6: position" })
        EXPECT_NE(refusals.find(record), std::string::npos) << record << " in\n" << refusals;
    EXPECT_EQ(ModelIndices(), (std::vector<std::int32_t> { kRabbitRow, kRabbitRow, kRabbitRow }));
    EXPECT_EQ(Targets(), (std::vector<std::uint8_t> { 0, 1, 0 }));
    // Just entry 3 marks a placed character as a target; the flags of entries 0, 2 and 4 went with
    // the refused records, and entry 6 is left over and discarded.
    EXPECT_EQ(GetProgressRecord().remainingTargets, 1);
    EXPECT_TRUE(field.sphereList.empty());
    EXPECT_TRUE(field.spawnList.empty());
    EXPECT_EQ(field.spawnCursor, 0);

    // The first entry places nothing: it is the stage-table character's, not the skipped record's.
    GetProgressRecord().Reset();
    field.skipCharacters = 1;
    field.spawnList = { { -1, -1 }, { -1, 1 } };
    testing::internal::CaptureStderr();
    Load("map/skipped.dat", true);
    testing::internal::GetCapturedStderr();
    // skipCharacters does not hold back the stage-table character, so the list is empty because of
    // the entry's target of -1.
    EXPECT_TRUE(field.charaList.empty());
    EXPECT_EQ(GetProgressRecord().remainingTargets, 0);
}

TEST_F(Field, ModelsThatDoNotLoadPlaceNothingAndAreNotTriedAgain)
{
    // The second pass finds the failures in the cache: the archive is not asked again, so "not in
    // the archive" appears in the first pass alone, while the records that place nothing are
    // reported on both.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        testing::internal::CaptureStderr();
        Load("map/missing.dat", true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("not in the archive") != std::string::npos, load == 0) << err;
        EXPECT_NE(
            err.find("record 1: model \"model/enemy/maou/maou.x\" (row 27 of the character model table) "
                     "did not load; the record places nothing"),
            std::string::npos)
            << err;
        EXPECT_NE(err.find("record 2: model \"model/maid/maid.x\" (row 3 of the character model table) did "
                           "not load"),
            std::string::npos)
            << err;
        EXPECT_EQ(ModelIndices(), std::vector<std::int32_t> { kVillagerRow });
        // The stage, the villager and the two models that failed.
        EXPECT_EQ(field.modelCache.size(), 4u);
    }
    Frame(3);

    // The single-character command: table choice 0, no row.
    field.tableChoice = kTableChoiceChara;
    field.enemyRow = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.SpawnChara(field.GetModel(kAbsentRow)), nullptr);
    // One past the last row, 55. GetModel reports the bad index first and SpawnChara then reports
    // the missing model, hence two lines for this call and one for the absent row, whose failure
    // is already cached.
    EXPECT_EQ(field.SpawnChara(field.GetModel(56)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "field: a character model that did not load places no character\n"
        "field: model index 56 is not a row of the character model table (56 rows); no model\n"
        "field: a character model that did not load places no character\n");
    cChara* spawned = field.SpawnChara(field.GetModel(kVillagerRow));
    ASSERT_NE(spawned, nullptr);
    // Added at the end, behind the villager that the map placed. Quest mode is still on from the
    // loads, so it gets an AI although it has no enemy row.
    EXPECT_EQ(GetListObject(field.charaList, 1), spawned);
    EXPECT_EQ(field.charaList[1].modelIndex, kVillagerRow);
    EXPECT_EQ(spawned->aiKind, 1);
    Frame(3);
}

TEST_F(Field, APlayerWithoutItsSwordModelPlaysOnWithoutASword)
{
    // Has to come before the first load: once cached, the sword would be there without the
    // archive.
    KeepMembers([](const std::string& name) { return name != kWeaponModelTable[0].file; });
    field.spawnList = { { kPumpkinEnemy, 1 } };
    testing::internal::CaptureStderr();
    Load("map/duel.dat", true);
    // Keeps the pumpkin from acting, so its state and HP can change through the player's attack
    // only.
    field.DisableCharaAi();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("field: the sword model did not load; the player has no sword"), std::string::npos)
        << err;
    ASSERT_NE(field.player, nullptr);
    EXPECT_EQ(Hero().weapon, nullptr);
    // Attacking without a weapon has to run through without touching one; the pumpkin keeps the
    // full 65 HP of its row.
    Hero().Attack();
    Frame(60);
    EXPECT_EQ(Chara(1).status.hp, 65);
    EXPECT_EQ(Chara(1).state, kStateIdle);
    // Still in a quest: a fall out of the world is a death (which fails the quest), not a
    // return to the start.
    Hero().position.y = -150;
    Frame();
    // Whether a fall is a death depends on the field's mode and not on the player carrying a
    // sword.
    EXPECT_EQ(Hero().state, kStateDying);
    EXPECT_EQ(GetProgressRecord().status.hp, 0);
}

TEST_F(Field, ClearDeletesEverythingAndLetsTheItemDropperGo)
{
    Load("map/duel.dat", true);
    // Set after the load, which would have emptied it, so that Clear has a list to remove.
    field.spawnList = { { 1, 1 } };
    SpawnItem(5, { 0, 0, 0, 1 });
    ASSERT_EQ(field.itemList.size(), 1u);
    field.Clear();
    EXPECT_EQ(field.player, nullptr);
    for (const ObjectList* list : { &field.charaList, &field.mapList, &field.itemList, &field.sphereList })
        EXPECT_TRUE(list->empty());
    EXPECT_EQ(field.modelCache.size(), 0u);
    EXPECT_TRUE(field.spawnList.empty());
    EXPECT_EQ(field.skinnedEffect.effect, nullptr);
    // The dropper is shared by the whole process and pointed at this field's item list since
    // StartWith. Clear detaches it, so a later drop does not reach a list whose field is gone.
    EXPECT_EQ(GetItemDropper().ItemList(), nullptr);
    SpawnItem(5, { 0, 0, 0, 1 }); // dropped nowhere
    EXPECT_TRUE(field.itemList.empty());

    // Another field's list is not this field's to let go.
    ObjectList other;
    // Clear compares before it detaches: a field being cleared must not cut off the list that
    // another one has since installed.
    GetItemDropper().SetItemList(&other);
    field.Clear();
    EXPECT_EQ(GetItemDropper().ItemList(), &other);
    // `other` is local to this test, so the shared dropper must let go of it before the test
    // returns.
    GetItemDropper().SetItemList(nullptr);

    // Values other than the defaults, so that the checks below show Init putting each of them
    // back.
    field.questMode = 1;
    field.SetMapFolder(3);
    field.pendingPositionSet = 1;
    field.Init();
    EXPECT_EQ(field.questMode, 0);
    EXPECT_STREQ(field.mapFolder, "map/fild/");
    EXPECT_EQ(field.pendingPositionSet, 0);
    EXPECT_EQ(field.sphereRadius, 20.0f);
    // Init leaves the device null, which is why StartWith assigns it after Init and not before.
    EXPECT_EQ(field.device, nullptr);
}

} // namespace
