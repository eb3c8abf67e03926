// The demo's quests against the level curve they are built for (docs/story.md, "The level
// curve"): the quests before each one, every target killed once, bring the player to the
// curve's level through the progress record's own EXP and growth tables; and at the curve's
// level and equipment, with the player and the monsters as the field places them from the
// compiled quest scripts and placement files, the player's hit takes a fair share of every
// target's HP and every monster's hit a bounded share of the player's, by the game's own
// damage rule.
#include "content/enemy_table.h"
#include "core/archive.h"
#include "core/system_context.h"
#include "disassembler.h"
#include "graphics/demo_data_fixture.h"
#include "platform/os/crt_random.h"
#include "support/built_archive.h"
#include "world/field.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

// At each quest (1 to 40): the level the player enters it with, and the equipment levels the
// gold of the quests before it buys (skill, speed, critical).
struct CurvePoint {
    int level;
    std::int32_t skill, speed, critical;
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

// What a quest's script loads for its fight: the map folder, the spawn list and the map.
struct QuestFight {
    std::int32_t folder = -1;
    std::vector<SpawnListEntry> spawns;
    std::string map;
};

QuestFight ReadQuestFight(int quest)
{
    static const testsupport::BuiltArchive data2("Data2.dat");
    const std::vector<std::uint8_t> file
        = data2.Member("script/quest/quest" + std::to_string(quest) + ".bin");
    const std::string map = "map/quest" + std::to_string(quest) + ".dat";
    QuestFight fight;
    for (const scriptc::Statement& s : scriptc::ReadStatements(file)) {
        if (s.opcode == script::FindOpcode("SetMapFolder"))
            fight.folder = s.operands[0].number;
        else if (s.opcode == script::FindOpcode("PushPair"))
            fight.spawns.push_back({ s.operands[0].number, s.operands[1].number });
        else if (s.opcode == script::FindOpcode("LoadMap")
            && map == std::string(reinterpret_cast<const char*>(s.operands[0].text), s.operands[0].length))
            return fight.map = map, fight;
        else if (s.opcode == script::FindOpcode("LoadMap"))
            fight.spawns.clear();
    }
    return {};
}

std::string Fraction(double share)
{
    std::ostringstream out;
    out << "1/" << std::fixed << std::setprecision(1) << 1.0 / share;
    return out.str();
}

// The game's field over the built archive on the recording backend, as the field scene sets
// it up, for the quests' fights.
class StoryCurve : public graphicstest::DemoDataFixture {
protected:
    void SetUp() override
    {
        DemoDataFixture::SetUp();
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

    // The record at the curve's point for the quest: its level's statistics, full HP and SP,
    // the equipment levels.
    static void EnterAtTheCurve(int quest)
    {
        const CurvePoint& at = kCurve[quest - 1];
        ProgressRecord& record = GetProgressRecord();
        record.status.levelIndex = at.level - 1;
        ASSERT_TRUE(record.ApplyLevelStats());
        record.status.hp = record.status.maxHp;
        record.status.sp = record.status.maxSp;
        record.data.equipmentLevels[0] = at.skill;
        record.data.equipmentLevels[1] = at.speed;
        record.data.equipmentLevels[2] = at.critical;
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

    cField field;
};

TEST_F(StoryCurve, TheQuestsBeforeEachOneBringThePlayerToTheCurvesLevel)
{
    ProgressRecord& record = GetProgressRecord();
    for (int quest = 1; quest <= kQuestsInUse; ++quest) {
        const int level = record.status.levelIndex + 1;
        EXPECT_GE(level, kCurve[quest - 1].level) << "quest " << quest << " is entered below the curve";
        EXPECT_LE(level, kCurve[quest - 1].level + kLevelsAboveTheCurve)
            << "quest " << quest << " is entered above the curve";
        const QuestFight fight = ReadQuestFight(quest);
        ASSERT_FALSE(fight.map.empty()) << "quest " << quest << " loads no map of its own";
        for (const SpawnListEntry& entry : fight.spawns)
            if (entry.targetFlag != 0 && IsEnemyRow(entry.enemyRow))
                record.AddExp(kEnemyTable[entry.enemyRow].exp);
    }
}

TEST_F(StoryCurve, AtTheCurvesLevelEveryHitTakesAFairShare)
{
    int targets = 0;
    for (int quest = 1; quest <= kQuestsInUse; ++quest) {
        SCOPED_TRACE(
            "quest " + std::to_string(quest) + " at level " + std::to_string(kCurve[quest - 1].level));
        EnterAtTheCurve(quest);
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
        for (const ObjectListEntry& entry : field.charaList) {
            if (entry.type != kObjectChara)
                continue;
            ASSERT_LT(spawn, fight.spawns.size());
            const std::int32_t row = fight.spawns[spawn++].enemyRow;
            const cChara& monster = *static_cast<const cChara*>(entry.object);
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
