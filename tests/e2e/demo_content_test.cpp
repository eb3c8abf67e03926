// The demo game as the build packs it (build/game/data): every member that the code's tables
// and sources name, and every member that a compiled script names, is in the archive it is
// read from; every text a compiled script shows has its glyphs and fits its window; every
// script the game can start is compiled, and every compiled script can be started; and every
// map a script loads places, through the game's own field with the spawn list and map folder
// of the script, models that load with the frames and motions their users need, standing on
// the floor of their stage.
#include "content/enemy_table.h"
#include "content/model_tables.h"
#include "content/quest_tables.h"
#include "core/archive.h"
#include "core/system_context.h"
#include "core/text_utils.h"
#include "disassembler.h"
#include "graphics/demo_data_fixture.h"
#include "graphics/texture_manager.h"
#include "sound/sound_tables.h"
#include "support/built_archive.h"
#include "support/shown_text.h"
#include "text_window.h"
#include "world/chara.h"
#include "world/field.h"
#include "world/map_placement.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::BuiltArchive;

constexpr int kData1 = 0, kData2 = 1;
const char* const kArchiveNames[] = { "Data1.dat", "Data2.dat" };

// The scripts the game starts by name: the first of every game scene and the talk of a
// villager without a script of its own.
const char* const kEntryScripts[] = { "start", "talk" };

const BuiltArchive& Archive(int index)
{
    static const BuiltArchive data1(kArchiveNames[kData1]), data2(kArchiveNames[kData2]);
    return index == kData1 ? data1 : data2;
}

std::string ScriptMember(const std::string& name)
{
    return "script/" + name + ".bin";
}

// A member the game reads, the archive it reads it from and what names it.
struct Named {
    int archive;
    std::string member;
    std::string by;
};

void ExpectInArchives(const std::vector<Named>& named)
{
    for (int a : { kData1, kData2 })
        ASSERT_TRUE(Archive(a).IsOpen()) << kArchiveNames[a] << ": build the game_data target first";
    for (const Named& n : named)
        EXPECT_TRUE(Archive(n.archive).Has(n.member))
            << n.member << ", named by " << n.by << ", is not in " << kArchiveNames[n.archive];
}

// ---- What the code names -----------------------------------------------------------------

std::vector<Named> TableMembers()
{
    std::vector<Named> named;
    for (int row = 0; row < kCharaModelCount; ++row)
        named.push_back({ kData1, kCharaModelTable[row].file, "character model row " + std::to_string(row) });
    named.push_back({ kData1, kWeaponModelTable[0].file, "the weapon model row" });
    for (const std::string& path : graphicstest::StagePaths())
        named.push_back({ kData1, path, "the stage model table in its map folders" });
    for (int row = 0; row < kSeFileCount; ++row)
        named.push_back({ kData1, g_seFileTable[row], "sound-effect row " + std::to_string(row) });
    for (int row = 0; row < kBgmFileCount; ++row)
        named.push_back({ kData1, g_bgmFileTable[row], "music row " + std::to_string(row) });
    for (int q = 0; q < kQuestTableRows; ++q)
        named.push_back({ kData2, ScriptMember(g_questTable[q].script), "quest row " + std::to_string(q) });
    for (const char* script : kEntryScripts)
        named.push_back({ kData2, ScriptMember(script), "the field scene" });
    return named;
}

// The line without its // comment (a "//" inside a string literal stays).
std::string WithoutComment(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[i] == '/' && line[i + 1] == '/') {
            return line.substr(0, i);
        }
    }
    return line;
}

// Every member path that the sources of the game spell out as a string literal ("sys/a.png"),
// apart from the archives themselves and what the program holds inside it. They are read
// from Data1.dat: only scripts come from Data2.dat, by a name of their own.
std::vector<Named> SourceMembers()
{
    const std::regex literal(R"re("([a-z][A-Za-z0-9_]*/[A-Za-z0-9_/.]*\.(png|bmp|ogg|fx|x|dat|bin))")re");
    const std::set<std::string> notMembers { cArchive::kFileNames[0], cArchive::kFileNames[1],
        kNowLoadingName };
    std::vector<Named> named;
    const fs::path src = fs::path(VALNERIA_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string code = WithoutComment(line);
            for (auto it = std::sregex_iterator(code.begin(), code.end(), literal);
                 it != std::sregex_iterator(); ++it) {
                if (!notMembers.count((*it)[1].str()))
                    named.push_back({ kData1, (*it)[1].str(),
                        fs::relative(entry.path(), VALNERIA_SOURCE_DIR).string() + ":"
                            + std::to_string(number) });
            }
        }
    }
    return named;
}

TEST(DemoMembers, EveryMemberTheCodesTablesNameIsInItsArchive)
{
    ExpectInArchives(TableMembers());
}

TEST(DemoMembers, EveryMemberTheSourcesSpellOutIsInItsArchive)
{
    const std::vector<Named> named = SourceMembers();
    EXPECT_GE(named.size(), 100u) << "the sources' member names were not found";
    ExpectInArchives(named);
}

// ---- What the scripts name ---------------------------------------------------------------

struct Script {
    std::string name;
    std::vector<std::uint8_t> file;
    std::vector<scriptc::Statement> statements; // pointing into `file`
    bool quest = false; // started by the quest flow: its maps load in quest mode
};

// Every compiled script of Data2.dat, read with the script compiler's reader.
const std::vector<Script>& CompiledScripts()
{
    static const std::vector<Script> scripts = [] {
        std::set<std::string> quests;
        for (const QuestInfo& row : g_questTable)
            quests.insert(row.script);
        std::vector<Script> all;
        for (const std::string& member : Archive(kData2).Names()) {
            if (!member.starts_with("script/") || !member.ends_with(".bin"))
                continue;
            const std::string name = member.substr(7, member.size() - 11);
            all.push_back({ name, Archive(kData2).Member(member), {}, quests.count(name) != 0 });
        }
        for (Script& s : all)
            s.statements = scriptc::ReadStatements(s.file);
        return all;
    }();
    return scripts;
}

bool Is(const scriptc::Statement& s, std::string_view command)
{
    return s.opcode == script::FindOpcode(command);
}

std::string Text(const script::RawOperand& operand)
{
    return std::string(reinterpret_cast<const char*>(operand.text), static_cast<size_t>(operand.length));
}

// The string operands that name a member, by the archive that the command reads it from.
struct NamingOperand {
    std::string_view command;
    int operand;
    int archive;
    bool script; // a script name, the member "script/<name>.bin"
};

constexpr NamingOperand kNamingOperands[] = {
    { "SetLayerImage", 1, kData1, false },
    { "ShowLayer", 1, kData1, false },
    { "Transition", 2, kData1, false }, // the mask, when given
    { "SetPicture", 0, kData1, false },
    { "SetMessageFrame", 0, kData2, false },
    { "LoadMap", 0, kData1, false },
    { "ChainScript", 0, kData2, true },
    { "ChainScript2", 1, kData2, true },
    { "SetCharaTalkScript", 1, kData2, true },
};

// The operands that pick a row of a table or a list that names members.
struct RowOperand {
    std::string_view command;
    int operand;
    int rows;
};

constexpr RowOperand kRowOperands[] = {
    { "PlayBgm", 0, kBgmFileCount },
    { "PlaySe", 0, kSeFileCount },
    { "PushPair", 0, kEnemyRowCount },
    { "SetMapFolder", 0, kMapFolderCount },
    { "SetFieldImage", 0, 4 }, // the field scene's sky images
    { "SpawnChara", 0, kCharaModelCount },
};

TEST(DemoMembers, EveryMemberAScriptNamesIsInItsArchiveAndEveryRowItPicksExists)
{
    ASSERT_GE(CompiledScripts().size(), 60u);
    std::vector<Named> named;
    for (const Script& script : CompiledScripts()) {
        EXPECT_FALSE(script.statements.empty()) << script.name;
        for (const scriptc::Statement& s : script.statements) {
            const std::string at = "script " + script.name + " at " + std::to_string(s.start);
            for (const NamingOperand& n : kNamingOperands) {
                const std::string text = Is(s, n.command) ? Text(s.operands[n.operand]) : "";
                if (!text.empty())
                    named.push_back({ n.archive, n.script ? ScriptMember(text) : text, at });
            }
            for (const RowOperand& r : kRowOperands) {
                if (!Is(s, r.command))
                    continue;
                const script::RawOperand& row = s.operands[r.operand];
                EXPECT_FALSE(row.isVariable) << at << ": " << r.command << " picks its row by a variable";
                EXPECT_TRUE(row.number >= 0 && row.number < r.rows)
                    << at << ": " << r.command << " " << row.number << " lies outside its " << r.rows
                    << " rows";
            }
        }
    }
    EXPECT_GE(named.size(), 400u);
    ExpectInArchives(named);
}

// What the build's --fit-windows refuses, checked on what the archive holds: a script built
// without it, or packed from elsewhere, shows its texts all the same.
TEST(DemoScripts, EveryTextACompiledScriptShowsHasItsGlyphsAndFitsItsWindow)
{
    int texts = 0;
    for (const Script& script : CompiledScripts())
        for (const scriptc::Statement& s : script.statements) {
            const scriptc::TextWindow* window = scriptc::ShownTextWindow(s.opcode);
            if (!window)
                continue;
            ++texts;
            EXPECT_EQ(testsupport::ShownTextProblem(*window, Text(s.operands[0])), "")
                << "script " << script.name << " at " << s.start << ": " << window->what;
        }
    EXPECT_GE(texts, 400);
}

TEST(DemoScripts, EveryScriptTheGameCanStartIsCompiledAndEveryCompiledOneCanBeStarted)
{
    std::map<std::string, const Script*> compiled;
    for (const Script& s : CompiledScripts())
        compiled[s.name] = &s;
    std::vector<std::string> pending(std::begin(kEntryScripts), std::end(kEntryScripts));
    for (const QuestInfo& row : g_questTable)
        pending.push_back(row.script);
    std::set<std::string> reached;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (!reached.insert(name).second)
            continue;
        const auto found = compiled.find(name);
        if (found == compiled.end()) {
            ADD_FAILURE() << "the game can start " << name << ", which is not compiled";
            continue;
        }
        for (const scriptc::Statement& s : found->second->statements)
            for (const NamingOperand& n : kNamingOperands)
                if (n.script && Is(s, n.command))
                    pending.push_back(Text(s.operands[n.operand]));
    }
    for (const auto& [name, script] : compiled)
        EXPECT_TRUE(reached.count(name)) << name << " is compiled, but nothing starts it";
}

// ---- What the maps place -----------------------------------------------------------------

// The game's field over the built archive, on the recording backend, set up as the field
// scene sets it up.
class DemoPlacements : public graphicstest::DemoDataFixture {
protected:
    void SetUp() override
    {
        DemoDataFixture::SetUp();
        GetSystemContext().graphics = &gm();
        GetArchive().archiveIndex = kData1;
        field.Init();
        field.device = gm().device;
        ASSERT_EQ(field.skinnedEffect.Load(gm().device, kSkinnedMeshEffect), gpu::kOk);
        GetItemDropper().SetItemList(&field.itemList);
    }

    void TearDown() override
    {
        field.Clear();
        GetSystemContext().graphics = nullptr;
        DemoDataFixture::TearDown();
    }

    // The cached model loaded from `path`; null when the field did not load it.
    cModelData* Cached(const std::string& path)
    {
        for (size_t i = 0; i < field.modelCache.size(); ++i)
            if (path == field.modelCache.at(i).name)
                return field.modelCache.at(i).model.get();
        return nullptr;
    }

    // The script's map `name`, loaded as the load-map command loads it after the statements
    // before it: the map folder and the spawn list they set, in quest mode for a quest script.
    // A stage in the map folders needs the script to choose its folder: the field keeps the
    // folder of whatever ran before.
    void LoadAndCheck(const Script& script, const std::string& name,
        const std::vector<SpawnListEntry>& spawns, bool folderChosen)
    {
        SCOPED_TRACE(script.name + " loading " + name);
        const std::vector<std::uint8_t> bytes = Archive(kData1).Member(name);
        const MapPlacement placement = ParseMapPlacement(bytes.data(), bytes.size());
        for (const MapPlacementRefusal& r : placement.refusals)
            ADD_FAILURE() << "record " << r.record << ": " << r.text;
        size_t maps = 0, players = 0, others = 0;
        for (const NumberedMapRecord& r : placement.records) {
            const std::int32_t kind = r.record.kind;
            (kind == kPlacementKindMap ? maps : kind == kPlacementKindPlayer ? players : others) += 1;
        }
        const size_t characters = players + others;
        if (characters > 0) {
            EXPECT_EQ(players, 1u) << "one player among the characters";
        }
        if (!spawns.empty()) {
            EXPECT_EQ(spawns.size(), others) << "a spawn-list entry for every character record";
        }

        GetProgressRecord().remainingTargets = 0;
        field.questMode = script.quest;
        field.spawnList = spawns;
        field.LoadMapFile(name.c_str());
        ASSERT_EQ(field.mapList.size(), maps) << "a map model did not load";
        ASSERT_EQ(field.charaList.size(), characters) << "a character did not load";
        if (script.quest) {
            EXPECT_EQ(GetProgressRecord().remainingTargets, static_cast<std::int32_t>(others))
                << "every monster is a target";
        }
        if (maps == 0)
            return;
        ASSERT_EQ(maps, 1u) << "one stage";
        if (characters > 0) {
            EXPECT_EQ(field.charaList[0].object, field.player) << "the player comes first";
        }

        char stage[kMapFolderBytes] = {};
        std::strncpy(stage, kStageModelTable[field.mapList[0].modelIndex].file, sizeof stage - 1);
        EXPECT_TRUE(folderChosen || !std::strstr(stage, "map/fild/")) << "the script sets no map folder";
        ReplaceAll(stage, "map/fild/", field.mapFolder);
        cModelData* stageModel = Cached(stage);
        ASSERT_TRUE(stageModel && stageModel->wholeMesh) << stage;
        const graphicstest::DemoWalk walk = graphicstest::ReadDemoWalk(stage);
        for (const ObjectListEntry& entry : field.charaList)
            CheckCharacter(entry, *stageModel->wholeMesh, walk, script.quest);
    }

    // The character's model serves it, and it stands on the stage's floor, on its walkable
    // ground: by a floor sample of the stage at the floor's height.
    void CheckCharacter(
        const ObjectListEntry& entry, const dx::Mesh& stage, const graphicstest::DemoWalk& walk, bool quest)
    {
        const cChara& chara = *static_cast<const cChara*>(entry.object);
        const bool player = entry.type == kObjectPlayerOrCoin;
        const std::int32_t row = player ? (quest ? 0 : 1) : entry.modelIndex;
        SCOPED_TRACE("character model row " + std::to_string(row));
        cModelData* model = Cached(kCharaModelTable[row].file);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(graphicstest::CharacterModelProblem(*model, player ? 10u : 7u, player), "");
        if (player && quest) {
            ASSERT_NE(chara.weapon, nullptr) << "the sword";
            cModelData* sword = Cached(kWeaponModelTable[0].file);
            ASSERT_NE(sword, nullptr);
            EXPECT_EQ(graphicstest::SwordProblem(*sword), "");
        }

        const dx::Vec3 p { chara.position.x, chara.position.y, chara.position.z };
        const std::optional<float> floor = graphicstest::FloorUnder(stage, p);
        ASSERT_TRUE(floor) << "no floor under (" << p.x << ", " << p.y << ", " << p.z << ")";
        EXPECT_GE(p.y, *floor - 1.0f) << "below the floor at (" << p.x << ", " << p.z << ")";
        EXPECT_LE(p.y, *floor + 6.0f) << "high above the floor at (" << p.x << ", " << p.z << ")";
        const bool walkable = std::any_of(walk.points.begin(), walk.points.end(), [&](const dx::Vec3& s) {
            return std::hypot(s.x - p.x, s.z - p.z) <= kSampleSpacing && std::fabs(s.y - *floor) <= 3.0f;
        });
        EXPECT_TRUE(walkable) << "(" << p.x << ", " << p.y << ", " << p.z
                              << ") is off the stage's walkable ground";
    }

    // Field stages are sampled every 40 units, caves and drawn stages more closely.
    static constexpr float kSampleSpacing = 30.0f;

    cField field;
};

TEST_F(DemoPlacements, EveryMapAScriptLoadsPlacesModelsThatServeTheirCharactersOnTheFloor)
{
    int loads = 0;
    for (const Script& script : CompiledScripts()) {
        std::vector<SpawnListEntry> spawns;
        bool folderChosen = false;
        for (const scriptc::Statement& s : script.statements) {
            if (Is(s, "SetMapFolder")) {
                folderChosen = field.SetMapFolder(s.operands[0].number);
            } else if (Is(s, "PushPair")) {
                spawns.push_back({ s.operands[0].number, s.operands[1].number });
            } else if (Is(s, "LoadMap")) {
                LoadAndCheck(script, Text(s.operands[0]), spawns, folderChosen);
                spawns.clear();
                ++loads;
            } else if (Is(s, "SpawnChara")) {
                cModelData* model = Load(kCharaModelTable[s.operands[0].number].file, 1);
                ASSERT_NE(model, nullptr) << script.name;
                EXPECT_EQ(graphicstest::CharacterModelProblem(*model, 7, false), "") << script.name;
            }
        }
    }
    EXPECT_GE(loads, 80);
}

} // namespace
