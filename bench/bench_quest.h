#pragma once

#include "content/enemy_table.h"
#include "content/model_tables.h"
#include "content/quest_tables.h"
#include "core/archive.h"
#include "disassembler.h"
#include "platform/d3dx/xfile_document.h"
#include "platform/d3dx/xfile_loader.h"
#include "scripting/script_opcodes.h"
#include "world/map_placement.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// A quest of the demo as its compiled script sets its fight up, read from the built archives
// (run in the game folder): the commands before its map's load that shape the frame (tone,
// tint, map folder, sky, spawn list) and the load itself, in the text form; where the player
// starts; and what the fight draws.
struct BenchQuest {
    int quest = 0; // 1 to 40
    std::string setUp;
    dx::Vec4 start {};
    std::vector<std::int32_t> monsterModels; // character model rows, in the map's order
    std::string stage; // the stage's X file, in the quest's map folder
    std::int64_t stageTriangles = 0;
    std::int64_t monsterTriangles = 0;
};

namespace benchquest {

inline std::vector<std::uint8_t> Member(int archive, const std::string& name)
{
    cArchive& archives = GetArchive();
    archives.archiveIndex = archive;
    ArchiveFile file;
    const bool found = archives.Load(file, name.c_str());
    archives.archiveIndex = 0;
    if (!found)
        return {};
    return { file.data.get(), file.data.get() + file.size };
}

inline std::int64_t Triangles(const dx::xfile::FrameData& frame)
{
    std::int64_t n = 0;
    for (const dx::xfile::MeshData& mesh : frame.meshes)
        for (const std::uint32_t size : mesh.faces.sizes)
            n += size >= 3 ? size - 2 : 0;
    for (const dx::xfile::FrameData& child : frame.children)
        n += Triangles(child);
    return n;
}

// The triangles of an X file of Data1.dat (its polygons fanned), 0 when it does not parse.
inline std::int64_t ModelTriangles(const std::string& path)
{
    const std::vector<std::uint8_t> text = Member(0, path);
    dx::xfile::Document document;
    if (text.empty() || gpu::Failed(dx::ParseXInMemory(text.data(), text.size(), &document)))
        return 0;
    std::int64_t n = 0;
    for (const dx::xfile::FrameData& frame : document.frames)
        n += Triangles(frame);
    return n;
}

} // namespace benchquest

// Quest `quest` (1 to 40) of the built archives; nothing when its script or map is missing.
inline std::optional<BenchQuest> ReadBenchQuest(int quest)
{
    using namespace benchquest;
    if (quest < 1 || quest > 40)
        return std::nullopt;
    const std::vector<std::uint8_t> file
        = Member(1, std::string("script/") + g_questTable[quest - 1].script + ".bin");
    const std::string map = "map/quest" + std::to_string(quest) + ".dat";
    BenchQuest q;
    q.quest = quest;
    std::int32_t folder = 0;
    std::vector<std::int32_t> enemyRows;
    bool loaded = false;
    for (const scriptc::Statement& s : scriptc::ReadStatements(file)) {
        const auto is = [&](std::string_view command) { return s.opcode == script::FindOpcode(command); };
        const auto number = [&](std::size_t i) { return std::to_string(s.operands.at(i).number); };
        if (is("SetScreenTone") || is("SetTint") || is("SetFieldImage")) {
            q.setUp += std::string(script::kOpcodeTable[s.opcode].name) + " " + number(0) + "\n";
        } else if (is("SetMapFolder")) {
            folder = s.operands.at(0).number;
            q.setUp += "SetMapFolder " + number(0) + "\n";
        } else if (is("PushPair")) {
            q.setUp += "PushPair " + number(0) + " " + number(1) + "\n";
            enemyRows.push_back(s.operands.at(0).number);
        } else if (is("LoadMap")
            && std::string(reinterpret_cast<const char*>(s.operands.at(0).text), s.operands.at(0).length)
                == map) {
            q.setUp += "LoadMap \"" + map + "\"\n";
            loaded = true;
            break;
        }
    }
    const std::vector<std::uint8_t> bytes = Member(0, map);
    const MapPlacement placement = ParseMapPlacement(bytes.data(), bytes.size());
    if (!loaded || folder < 0 || folder >= kMapFolderCount)
        return std::nullopt;
    for (const NumberedMapRecord& r : placement.records) {
        const MapPlacementRecord& record = r.record;
        if (record.kind == kPlacementKindPlayer) {
            q.start = record.position;
        } else if (record.kind == kPlacementKindMap && record.tableChoice == kTableChoiceStage
            && record.modelIndex >= 0 && record.modelIndex < kStageModelCount) {
            q.stage = kStageModelTable[record.modelIndex].file;
            if (const std::size_t at = q.stage.find(kMapFolders[0]); at != std::string::npos)
                q.stage.replace(at, std::string_view(kMapFolders[0]).size(), kMapFolders[folder]);
        } else if (record.kind == kPlacementKindChara) {
            // The spawn list gives each monster its enemy row's model.
            const std::size_t i = q.monsterModels.size();
            const bool row = i < enemyRows.size() && IsEnemyRow(enemyRows[i]);
            q.monsterModels.push_back(row ? kEnemyTable[enemyRows[i]].model : record.modelIndex);
        }
    }
    q.stageTriangles = ModelTriangles(q.stage);
    for (const std::int32_t row : q.monsterModels)
        if (row >= 0 && row < kCharaModelCount)
            q.monsterTriangles += ModelTriangles(kCharaModelTable[row].file);
    return q;
}

// The heaviest of the 40 quests: the most monsters on its map (all alive at once when the fight
// starts; every hit and every death adds the same effects whatever the monster, so they also
// make the most effects), then the most triangles of its stage and its monsters together.
// Writes every quest's figures on stderr.
inline std::optional<BenchQuest> HeaviestBenchQuest()
{
    std::optional<BenchQuest> heaviest;
    for (int quest = 1; quest <= 40; ++quest) {
        const std::optional<BenchQuest> q = ReadBenchQuest(quest);
        if (!q)
            continue;
        std::fprintf(stderr, "quest %2d: %zu monsters (%lld triangles), stage %s (%lld triangles)\n", quest,
            q->monsterModels.size(), static_cast<long long>(q->monsterTriangles), q->stage.c_str(),
            static_cast<long long>(q->stageTriangles));
        const auto weight = [](const BenchQuest& b) {
            return std::pair(b.monsterModels.size(), b.stageTriangles + b.monsterTriangles);
        };
        if (!heaviest || weight(*q) > weight(*heaviest))
            heaviest = q;
    }
    return heaviest;
}
