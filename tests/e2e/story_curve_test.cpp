// The demo's quests against the level curve they are built for (docs/story.md, "The level
// curve"): every quest's field, loaded as its script loads it, places a monster for each entry
// of the script's spawn list, with the entry's enemy row and target flag; the story walked
// once in the board's order, every target that the fields place killed once, brings the
// player to the curve's level through the progress record's own EXP and growth tables, and
// the gold it gives for sure (the quest table's rewards, the coins of those targets and what
// the compiled quest and town scripts give, run through the scenario player) pays the smith's
// prices of the curve's equipment; and at the curve's level and the equipment that this gold
// trains in the story player's order, with the player and the monsters as the field places
// them from the compiled quest scripts and placement files, the player's hit takes a fair
// share of every target's HP and every monster's hit a bounded share of the player's, by the
// game's own damage rule.
#include "content/enemy_table.h"
#include "content/quest_tables.h"
#include "core/archive.h"
#include "core/system_context.h"
#include "disassembler.h"
#include "driver/story_player.h"
#include "graphics/demo_data_fixture.h"
#include "platform/os/crt_random.h"
#include "scripting/scenario_player.h"
#include "scripting/script_tables.h"
#include "support/built_archive.h"
#include "world/field.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <iomanip>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Equipment levels: skill, speed, critical.
using Equipment = std::array<std::int32_t, kEquipmentCount>;

// At each quest (1 to 40): the level the player enters it with, and the equipment levels it is
// built for, which the gold of the quests before it affords.
struct CurvePoint {
    int level;
    Equipment equipment;
};

constexpr CurvePoint kCurve[kQuestsInUse] = {
    { 1, 0, 0, 0 }, { 2, 0, 1, 0 }, { 4, 0, 1, 0 }, { 6, 0, 1, 1 }, { 10, 1, 1, 1 }, // 1-5
    { 11, 1, 2, 2 }, { 13, 2, 2, 2 }, { 14, 2, 2, 2 }, { 16, 2, 2, 2 }, { 17, 2, 3, 2 }, // 6-10
    { 18, 2, 3, 3 }, { 19, 3, 3, 3 }, { 20, 3, 3, 3 }, { 20, 3, 3, 3 }, { 21, 3, 4, 3 }, // 11-15
    { 22, 3, 5, 3 }, { 25, 3, 5, 3 }, { 27, 3, 5, 4 }, { 29, 3, 5, 4 }, { 30, 4, 5, 4 }, // 16-20
    { 30, 5, 5, 5 }, { 31, 5, 5, 5 }, { 32, 5, 5, 5 }, { 33, 5, 5, 5 }, { 36, 5, 5, 5 }, // 21-25
    { 38, 5, 6, 6 }, { 41, 5, 6, 6 }, { 44, 6, 6, 6 }, { 46, 6, 6, 6 }, { 48, 6, 6, 6 }, // 26-30
    { 49, 6, 7, 7 }, { 52, 6, 7, 7 }, { 54, 6, 7, 7 }, { 57, 7, 7, 7 }, { 59, 7, 7, 7 }, // 31-35
    { 60, 7, 8, 8 }, { 63, 8, 9, 8 }, { 65, 8, 10, 8 }, { 66, 8, 10, 10 }, { 67, 10, 10, 10 }, // 36-40
};

// The levels the quests before one give may run above the curve by this much (a level's EXP
// just reached or not), never below it.
constexpr int kLevelsAboveTheCurve = 1;

// What a hit may take at the curve's level: the player's average hit (the better of a swing,
// with its critical hits, and the special attack) at least `leastOfTarget` of a target's HP,
// and a monster's average hit at most `mostOfPlayer` of the player's maximum HP.
struct Bounds {
    const char* kind;
    double leastOfTarget;
    double mostOfPlayer;
};

constexpr Bounds kMonsterBounds { "monster", 1.0 / 15.0, 0.35 };
constexpr Bounds kBossBounds { "boss", 1.0 / 60.0, 0.25 };
// The last boss's defence (2000) is above the attack of every level the story reaches, so
// only critical hits (the whole attack) go through; its quest heals the player every 20
// seconds.
constexpr Bounds kLastBossBounds { "the last boss", 1.0 / 400.0, 0.15 };
constexpr std::int32_t kFirstBossRow = 100;
constexpr std::int32_t kLastBossRow = 111;

const Bounds& BoundsFor(std::int32_t row)
{
    return row == kLastBossRow ? kLastBossBounds : row >= kFirstBossRow ? kBossBounds : kMonsterBounds;
}

// Hits averaged over this many draws of the seeded generator.
constexpr int kSamples = 2000;

// The average HP a hit of `attacker` takes off `defender`.
double AverageHit(const CharaStatus& defender, const CharaStatus& attacker)
{
    plat::CrtSrand(1);
    double taken = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        CharaStatus hit = defender;
        taken -= hit.ComputeDamage(attacker);
    }
    return taken / kSamples;
}

// A compiled script of the second archive with its statements (which point into its bytes).
struct CompiledScript {
    std::vector<std::uint8_t> file;
    std::vector<scriptc::Statement> statements;
};

const testsupport::BuiltArchive& Data2()
{
    static const testsupport::BuiltArchive data2("Data2.dat");
    return data2;
}

CompiledScript ReadScript(const std::string& name)
{
    CompiledScript script { Data2().Member("script/" + name + ".bin"), {} };
    script.statements = scriptc::ReadStatements(script.file);
    return script;
}

// The names of every compiled script ("town/shop" for the member "script/town/shop.bin").
std::vector<std::string> CompiledScriptNames()
{
    constexpr std::string_view kFolder = "script/", kSuffix = ".bin";
    std::vector<std::string> names;
    for (const std::string& member : Data2().Names())
        if (member.starts_with(kFolder) && member.ends_with(kSuffix))
            names.push_back(member.substr(kFolder.size(), member.size() - kFolder.size() - kSuffix.size()));
    return names;
}

std::string TextOf(const script::RawOperand& operand)
{
    return { reinterpret_cast<const char*>(operand.text), static_cast<std::size_t>(operand.length) };
}

bool Has(const CompiledScript& script, std::string_view command)
{
    return std::ranges::any_of(script.statements,
        [&](const scriptc::Statement& s) { return s.opcode == script::FindOpcode(command); });
}

// What a quest's script loads for its fight: the map folder, the spawn list and the map.
struct QuestFight {
    std::int32_t folder = -1;
    std::vector<SpawnListEntry> spawns;
    std::string map;
};

QuestFight ReadQuestFight(int quest)
{
    const CompiledScript script = ReadScript(g_questTable[quest - 1].script);
    const std::string map = "map/quest" + std::to_string(quest) + ".dat";
    QuestFight fight;
    for (const scriptc::Statement& s : script.statements) {
        if (s.opcode == script::FindOpcode("SetMapFolder"))
            fight.folder = s.operands[0].number;
        else if (s.opcode == script::FindOpcode("PushPair"))
            fight.spawns.push_back({ s.operands[0].number, s.operands[1].number });
        else if (s.opcode == script::FindOpcode("LoadMap") && TextOf(s.operands[0]) == map)
            return fight.map = map, fight;
        else if (s.opcode == script::FindOpcode("LoadMap"))
            fight.spawns.clear();
    }
    return {};
}

// A monster that a quest's field places, with what its spawn-list entry gave it: the model of
// its enemy row, the row's numbers and rewards, and whether it is a target.
struct PlacedMonster {
    std::int32_t model;
    CharaStatus status;
    bool target;
};

// A quest's fight as its script loads it, and the monsters its field places, in the order
// placed.
struct QuestField {
    QuestFight fight;
    std::vector<PlacedMonster> monsters;
};

std::string Named(const SpawnListEntry& spawn)
{
    return "enemy row " + std::to_string(spawn.enemyRow)
        + (spawn.targetFlag != 0 ? ", a target" : ", no target");
}

std::string Described(const PlacedMonster& monster)
{
    const CharaStatus& s = monster.status;
    return "model " + std::to_string(monster.model) + " with " + std::to_string(s.maxHp) + " HP, "
        + std::to_string(s.attack) + " attack, " + std::to_string(s.defence) + " defence, "
        + std::to_string(s.expReward) + " EXP and " + std::to_string(s.goldReward) + " gold"
        + (monster.target ? ", a target" : ", no target");
}

// Whether the monster is what the spawn-list entry names: its enemy row's model, numbers and
// rewards, and its target flag.
bool Carries(const PlacedMonster& monster, const SpawnListEntry& spawn)
{
    if (!IsEnemyRow(spawn.enemyRow))
        return false;
    const EnemyEntry& row = kEnemyTable[spawn.enemyRow];
    const CharaStatus& s = monster.status;
    return monster.model == row.model && s.maxHp == row.hp && s.attack == row.attack
        && s.defence == row.defence && s.expReward == row.exp && s.goldReward == row.gold
        && monster.target == (spawn.targetFlag != 0);
}

// What of the quest's spawn list its field does not place: the field gives the character
// records their entries in turn, so each entry is held against the monster placed in its turn.
// Empty when the field places a monster for every entry and no other.
std::string NotPlaced(int quest, const QuestField& field)
{
    const std::vector<SpawnListEntry>& spawns = field.fight.spawns;
    const std::vector<PlacedMonster>& placed = field.monsters;
    std::string out;
    for (std::size_t i = 0; i < spawns.size(); ++i) {
        const std::string entry = "  entry " + std::to_string(i + 1) + " (" + Named(spawns[i]) + ")";
        if (i >= placed.size())
            out += entry + " is not placed\n";
        else if (!Carries(placed[i], spawns[i]))
            out += entry + " is placed as " + Described(placed[i]) + "\n";
    }
    if (out.empty() && placed.size() == spawns.size() && !spawns.empty())
        return "";
    return "quest " + std::to_string(quest) + ": its field places " + std::to_string(placed.size())
        + " monsters for the " + std::to_string(spawns.size()) + " entries of its spawn list\n" + out;
}

// The commands of a script that the walk runs: its flow, variables, flag tables, quest counts
// and gold. The others show, sound, place or wait, and neither give nor take gold.
constexpr std::string_view kWalkedCommands[]
    = { "If", "Goto", "Assign", "GetProgressWordA", "GetQuestClearCount", "FindFreeFlagA", "SetFlagsA",
          "FindFreeFlagB", "SetNextFlagB", "GetGold", "AddGold", "SubGold" };
constexpr std::string_view kEndingCommands[] = { "End", "EndQuest" };

bool IsOneOf(std::uint16_t opcode, std::span<const std::string_view> commands)
{
    return std::ranges::any_of(
        commands, [&](std::string_view name) { return script::FindOpcode(name) == opcode; });
}

// Runs a compiled script through the scenario player from its start until it ends, as a play
// in which every target is killed (the remaining-target count is 0): its statements of
// kWalkedCommands run, the others are passed over, and so are its AddGold statements when
// `withoutGold`.
void RunForGold(const std::string& name, bool withoutGold)
{
    cScenarioPlayer player;
    ASSERT_TRUE(player.OpenScript(name.c_str())) << name;
    std::map<std::int32_t, std::uint16_t> opcodes; // by code offset
    for (const scriptc::Statement& s :
        scriptc::ReadStatements({ player.scriptBuffer.get(), static_cast<std::size_t>(player.scriptSize) }))
        opcodes.emplace(s.start, s.opcode);
    for (std::int32_t run = 0; run < cScenarioPlayer::kStatementBudget; ++run) {
        const auto next = opcodes.lower_bound(player.position);
        if (next == opcodes.end() || IsOneOf(next->second, kEndingCommands))
            return;
        player.position = next->first;
        if (IsOneOf(next->second, kWalkedCommands)
            && !(withoutGold && next->second == script::FindOpcode("AddGold")))
            player.Step();
        else
            player.position = next->first + 1;
    }
    ADD_FAILURE() << name << " does not end";
}

// The talks that the town script gives its villagers and whose scripts give gold.
std::vector<std::string> TalksThatGiveGold()
{
    std::vector<std::string> talks;
    for (const scriptc::Statement& s : ReadScript("town").statements)
        if (s.opcode == script::FindOpcode("SetCharaTalkScript")
            && Has(ReadScript(TextOf(s.operands[1])), "AddGold"))
            talks.push_back(TextOf(s.operands[1]));
    return talks;
}

// A visit to town: every talk that gives gold once, then the smith's training for as long as
// the gold pays for a step, in the story player's order.
void VisitTown(const std::vector<std::string>& givers, const std::string& withoutGold)
{
    for (const std::string& talk : givers)
        RunForGold(talk, talk == withoutGold);
    ProgressRecord& record = GetProgressRecord();
    for (int kind; (kind = e2e::EquipmentToTrain(record)) >= 0;) {
        std::int32_t& level = record.data.equipmentLevels[kind];
        record.AddGold(-PriceOf(level));
        ++level;
    }
}

// What the player has on entering a quest.
struct Entry {
    int level;
    Equipment equipment;
    std::int32_t gold; // left after the training
};

// The story played once in the board's order from a new game, every target that the quest's
// field places killed once and its coin picked up (its EXP and gold as the enemy row of its
// spawn-list entry gave them), the town visited before each quest: what the player enters each
// quest with. The script named `withoutGold` gives none. Only the smith's training takes gold: the priest's
// healing, Satsuki's lunch box, a retry and a save are free, so nothing else is spent. The
// record is a new game's again afterwards.
std::vector<Entry> WalkTheStory(const std::vector<QuestField>& fields, const std::string& withoutGold = "")
{
    ProgressRecord& record = GetProgressRecord();
    record.Reset();
    const std::vector<std::string> givers = TalksThatGiveGold();
    std::vector<Entry> entries;
    for (int quest = 1; quest <= kQuestsInUse; ++quest) {
        VisitTown(givers, withoutGold);
        Entry& entry = entries.emplace_back(Entry { record.status.levelIndex + 1, {}, record.status.gold });
        std::ranges::copy(record.data.equipmentLevels, entry.equipment.begin());
        for (const PlacedMonster& monster : fields[quest - 1].monsters)
            if (monster.target) {
                record.AddExp(monster.status.expReward);
                record.AddGold(monster.status.goldReward);
            }
        const std::string script = g_questTable[quest - 1].script;
        RunForGold(script, script == withoutGold);
        record.data.quests[quest - 1].clearCount += 1;
        record.AddGold(g_questRewardGold[quest - 1]);
    }
    record.Reset();
    return entries;
}

std::string Levels(const Equipment& equipment)
{
    return std::to_string(equipment[0]) + "/" + std::to_string(equipment[1]) + "/"
        + std::to_string(equipment[2]);
}

// What the smith's steps from level 0 to the equipment levels cost.
std::int64_t CostOf(const Equipment& equipment)
{
    std::int64_t cost = 0;
    for (const std::int32_t level : equipment)
        for (std::int32_t step = 0; step < level; ++step)
            cost += PriceOf(step);
    return cost;
}

// The quests whose curve equipment costs more than the walk has gathered on entering them
// (what its training cost and the gold it holds); empty when the curve's equipment is
// affordable at every quest. The comparison is of sums: the smith's order trains with more
// gold differently (speed before skill), not more of every kind.
std::string Unaffordable(const std::vector<Entry>& walk)
{
    std::string out;
    for (int quest = 1; quest <= kQuestsInUse; ++quest) {
        const Entry& entry = walk[quest - 1];
        const Equipment& curve = kCurve[quest - 1].equipment;
        const std::int64_t gathered = CostOf(entry.equipment) + entry.gold;
        if (CostOf(curve) > gathered)
            out += "quest " + std::to_string(quest) + ": the curve's " + Levels(curve) + " costs "
                + std::to_string(CostOf(curve)) + " gold, the quests before give " + std::to_string(gathered)
                + " (and buy " + Levels(entry.equipment) + ")\n";
    }
    return out;
}

std::string Fraction(double share)
{
    std::ostringstream out;
    out << "1/" << std::fixed << std::setprecision(1) << 1.0 / share;
    return out.str();
}

// The game's field over the built archives on the recording backend, as the field scene sets
// it up, for the quests' fights; the scenario player loads scripts from the second archive.
class StoryCurve : public graphicstest::DemoDataFixture {
protected:
    void SetUp() override
    {
        DemoDataFixture::SetUp();
        std::filesystem::create_symlink(std::filesystem::path(VALNERIA_BUILD_DIR) / "game/data/Data2.dat",
            *folder / "data" / "Data2.dat");
        GetSystemContext().graphics = &gm();
        GetArchive().archiveIndex = 0;
        field.Init();
        field.device = gm().device;
        ASSERT_EQ(field.skinnedEffect.Load(gm().device, kSkinnedMeshEffect), gpu::kOk);
        GetItemDropper().SetItemList(&field.itemList);
        GetProgressRecord().Reset();
    }

    void TearDown() override
    {
        field.Clear();
        GetProgressRecord().Reset();
        GetSystemContext().graphics = nullptr;
        DemoDataFixture::TearDown();
    }

    // The record at the curve's level for the quest, with its level's statistics, full HP and
    // SP, and the equipment levels.
    static void EnterAtTheCurve(int quest, const Equipment& equipment)
    {
        ProgressRecord& record = GetProgressRecord();
        record.status.levelIndex = kCurve[quest - 1].level - 1;
        ASSERT_TRUE(record.ApplyLevelStats());
        record.status.hp = record.status.maxHp;
        record.status.sp = record.status.maxSp;
        std::ranges::copy(equipment, record.data.equipmentLevels);
    }

    // The quest's fight as its script loads it, in quest mode.
    void LoadFight(const QuestFight& fight)
    {
        GetProgressRecord().remainingTargets = 0;
        field.questMode = 1;
        field.SetMapFolder(fight.folder);
        field.spawnList = fight.spawns;
        field.LoadMapFile(fight.map.c_str());
    }

    // The monsters the field placed, in the order placed.
    std::vector<PlacedMonster> PlacedMonsters() const
    {
        std::vector<PlacedMonster> monsters;
        for (const ObjectListEntry& entry : field.charaList)
            if (entry.type == kObjectChara) {
                const cChara& monster = *static_cast<const cChara*>(entry.object);
                monsters.push_back({ entry.modelIndex, monster.status, monster.target != 0 });
            }
        return monsters;
    }

    // Every quest's fight in the board's order, loaded as its script loads it, and what its
    // field places.
    std::vector<QuestField> LoadTheQuests()
    {
        std::vector<QuestField> fields;
        for (int quest = 1; quest <= kQuestsInUse; ++quest) {
            QuestField& loaded = fields.emplace_back(QuestField { ReadQuestFight(quest), {} });
            EXPECT_FALSE(loaded.fight.map.empty()) << "quest " << quest << " loads no map of its own";
            LoadFight(loaded.fight);
            loaded.monsters = PlacedMonsters();
        }
        return fields;
    }

    cField field;
};

TEST_F(StoryCurve, TheQuestsBeforeEachOneBringThePlayerToTheCurvesLevelAndAffordItsEquipment)
{
    const std::vector<Entry> walk = WalkTheStory(LoadTheQuests());
    for (int quest = 1; quest <= kQuestsInUse; ++quest) {
        const int level = walk[quest - 1].level;
        EXPECT_GE(level, kCurve[quest - 1].level) << "quest " << quest << " is entered below the curve";
        EXPECT_LE(level, kCurve[quest - 1].level + kLevelsAboveTheCurve)
            << "quest " << quest << " is entered above the curve";
    }
    const std::string unaffordable = Unaffordable(walk);
    EXPECT_TRUE(unaffordable.empty())
        << "the gold of the quests before does not pay for the curve's equipment:\n"
        << unaffordable;
}

// The curve counts on the gold of every script that gives it: a walk without it falls short.
TEST_F(StoryCurve, WithoutTheGoldOfAnyScriptThatGivesItTheCurvesEquipmentIsNotAffordable)
{
    std::vector<std::string> givers = TalksThatGiveGold();
    for (const QuestInfo& quest : std::span(g_questTable, kQuestsInUse))
        if (Has(ReadScript(quest.script), "AddGold"))
            givers.push_back(quest.script);
    EXPECT_GE(givers.size(), 12u) << "the innkeeper's gift and the eleven bounties were not found";
    const std::vector<QuestField> fields = LoadTheQuests();
    for (const std::string& script : givers)
        EXPECT_FALSE(Unaffordable(WalkTheStory(fields, script)).empty())
            << "without the gold of " << script << " the curve's equipment is still affordable";
}

// The walk spends nothing but the smith's training: every script that takes gold trains an
// equipment level for it.
TEST(StoryGold, OnlyTheSmithsTrainingTakesGold)
{
    int takers = 0;
    for (const std::string& name : CompiledScriptNames()) {
        const CompiledScript script = ReadScript(name);
        if (!Has(script, "SubGold"))
            continue;
        ++takers;
        EXPECT_TRUE(Has(script, "IncCounter")) << name << " takes gold for something else than training";
    }
    EXPECT_GE(takers, 1) << "the smith's script was not found";
}

// The walk counts the targets that the fields place: every quest's field places a monster for
// each entry of its spawn list, with the entry's enemy row and target flag, and no other.
TEST_F(StoryCurve, EveryQuestsFieldPlacesTheMonstersItsSpawnListNames)
{
    const std::vector<QuestField> fields = LoadTheQuests();
    std::string notPlaced;
    for (int quest = 1; quest <= kQuestsInUse; ++quest)
        notPlaced += NotPlaced(quest, fields[quest - 1]);
    EXPECT_TRUE(notPlaced.empty()) << "the fields do not place what the spawn lists name:\n" << notPlaced;
}

TEST_F(StoryCurve, AtTheCurvesLevelEveryHitTakesAFairShare)
{
    const std::vector<Entry> walk = WalkTheStory(LoadTheQuests());
    int targets = 0;
    for (int quest = 1; quest <= kQuestsInUse; ++quest) {
        SCOPED_TRACE("quest " + std::to_string(quest) + " at level " + std::to_string(kCurve[quest - 1].level)
            + " with the equipment " + Levels(walk[quest - 1].equipment));
        EnterAtTheCurve(quest, walk[quest - 1].equipment);
        const QuestFight fight = ReadQuestFight(quest);
        ASSERT_FALSE(fight.map.empty());
        LoadFight(fight);
        ASSERT_NE(field.player, nullptr);
        const CharaStatus& hero = field.player->status;
        CharaStatus special = hero;
        special.specialFlag = 1;
        const bool specialKnown = hero.skillLevel > 0;
        const double maxHp = GetProgressRecord().status.maxHp;
        std::size_t spawn = 0;
        for (const PlacedMonster& monster : PlacedMonsters()) {
            ASSERT_LT(spawn, fight.spawns.size());
            const std::int32_t row = fight.spawns[spawn++].enemyRow;
            if (!monster.target)
                continue;
            ++targets;
            const Bounds& bounds = BoundsFor(row);
            const double swing = AverageHit(monster.status, hero);
            const double hit = std::max(swing, specialKnown ? AverageHit(monster.status, special) : 0.0);
            const double taken = hit / monster.status.maxHp;
            const double taking = AverageHit(hero, monster.status) / maxHp;
            EXPECT_GE(taken, bounds.leastOfTarget)
                << "enemy row " << row << " (" << bounds.kind << "): the player's hit takes "
                << Fraction(taken) << " of its HP, at least " << Fraction(bounds.leastOfTarget) << " is fair";
            EXPECT_LE(taking, bounds.mostOfPlayer)
                << "enemy row " << row << " (" << bounds.kind << "): its hit takes " << taking * 100.0
                << "% of the player's HP, at most " << bounds.mostOfPlayer * 100.0 << "%";
        }
    }
    EXPECT_GE(targets, 200) << "the quests' targets were not found";
}

} // namespace
