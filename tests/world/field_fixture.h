#pragma once

#include "content/model_tables.h"
#include "core/archive.h"
#include "core/system_context.h"
#include "graphics/graphics_fixture.h"
#include "platform/os/crt_random.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "world/chara.h"
#include "world/effect_list.h"
#include "world/field.h"
#include "world/field_collision.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"
#include "world_fixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// A field on the recording backend with the demo models and textures of the game's archive and
// placement files compiled by mapc, updated a frame at a time as the field scene and the system
// update run it.
namespace fieldtest {

using graphicstest::Member;
using Bytes = std::vector<unsigned char>;

// A member of the game's archive as the build packs it (build/game/data/Data1.dat); empty when
// it is not there.
inline Bytes GameMember(const std::string& name)
{
    static std::map<std::string, Bytes> read;
    if (auto it = read.find(name); it != read.end())
        return it->second;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(VALNERIA_BUILD_DIR "/game");
    EXPECT_TRUE(std::filesystem::exists("data/Data1.dat")) << "build the game_data target first";
    GetArchive().archiveIndex = 0;
    ArchiveFile file;
    Bytes bytes;
    if (GetArchive().Load(file, name.c_str()))
        bytes.assign(file.data.get(), file.data.get() + file.size);
    std::filesystem::current_path(previous);
    EXPECT_FALSE(bytes.empty()) << name << " is not in the game's archive";
    return read[name] = bytes;
}

// The placement file mapc compiles from the text form (docs/map-files.md).
inline Bytes CompileMap(const std::string& text, bool allowRaw = false)
{
    testsupport::TempDir dir;
    dir.write("in.map", text);
    const testsupport::ToolRun run = testsupport::RunTool(VALNERIA_MAPC_TOOL,
        std::string(allowRaw ? "--allow-raw " : "") + testsupport::Quoted(dir / "in.map") + " "
            + testsupport::Quoted(dir / "out.dat"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return testsupport::readFile(dir / "out.dat");
}

// tests/world/fixtures/<name>.map, compiled.
inline Bytes FixtureMap(const std::string& name)
{
    const Bytes text = testsupport::readFile(
        std::filesystem::path(VALNERIA_SOURCE_DIR) / "tests/world/fixtures" / (name + ".map"));
    return CompileMap(std::string(text.begin(), text.end()));
}

// Character and stage rows whose files the fixture archive holds: the rows of the demo models
// with their own files, and rows that a demo model stands in for under the row's file name.
inline constexpr std::int32_t kPlayerRow = 0; // quests
inline constexpr std::int32_t kTownPlayerRow = 1;
inline constexpr std::int32_t kVillagerRow = 2;
inline constexpr std::int32_t kPumpkinRow = 17;
inline constexpr std::int32_t kRabbitRow = 21; // reduced height; the pumpkin stands in
inline constexpr std::int32_t kAngelRow = 25; // translucent; the villager stands in
inline constexpr std::int32_t kBrokenRow = 3; // a file that is not an X file
inline constexpr std::int32_t kAbsentRow = 27; // no file
inline constexpr std::int32_t kTownStage = 7;
inline constexpr std::int32_t kFieldStage = 6; // in the map folder
inline constexpr std::int32_t kPumpkinEnemy = 1; // an enemy row whose model is the pumpkin

inline const char* CharaFile(std::int32_t row)
{
    return kCharaModelTable[row].file;
}
inline const char* StageFile(std::int32_t row)
{
    return kStageModelTable[row].file;
}

// The folder of a model file, with its slash: where the file's textures lie.
inline std::string ModelFolder(const char* file)
{
    const std::string path(file);
    return path.substr(0, path.rfind('/') + 1);
}

// tests/world/fixtures/<name>.rig, written as an X file by xrig.
inline Bytes FixtureModel(const std::string& name)
{
    const Bytes rig = testsupport::readFile(
        std::filesystem::path(VALNERIA_SOURCE_DIR) / "tests/world/fixtures" / (name + ".rig"));
    return worldtest::XFileOf(std::string(rig.begin(), rig.end()));
}

// The stage every field test places, whichever stage row it names: a floor from -200 to 200 in
// x and z walled in on all four sides.
inline Bytes FixtureStage()
{
    return FixtureModel("walled_floor");
}

// The members every field test archive holds: the effects and textures the world uses, the
// demo models (with their textures) under the rows above, the fixture stage, and the maps; a
// member among the maps replaces the one of the same name.
inline std::vector<Member> FieldMembers(const std::vector<Member>& maps)
{
    std::vector<Member> members { { kSkinnedMeshEffect, graphicstest::EffectFile("skinnedmesh.fx") } };
    for (const char* texture : { "sys/shadow.png", "sys/coin.png", "sys/effhit.png", "sys/effzan.png",
             "sys/effhit2.png", "sys/effzan2.png", "sys/spark.bmp", "sys/levelup.png", "sys/sword.png",
             "sys/num25.png", "font/font19.png" })
        members.push_back({ texture, GameMember(texture) });
    for (const std::int32_t row : { kPlayerRow, kTownPlayerRow, kVillagerRow, kPumpkinRow }) {
        members.push_back({ CharaFile(row), GameMember(CharaFile(row)) });
        const std::string texture = ModelFolder(CharaFile(row)) + "body.png";
        members.push_back({ texture, GameMember(texture) });
    }
    members.push_back({ CharaFile(kRabbitRow), GameMember(CharaFile(kPumpkinRow)) });
    members.push_back({ CharaFile(kAngelRow), GameMember(CharaFile(kVillagerRow)) });
    members.push_back({ CharaFile(kBrokenRow), graphicstest::Bytes("not an X file") });
    members.push_back({ kWeaponModelTable[0].file, GameMember(kWeaponModelTable[0].file) });
    members.push_back({ "model/blade.png", GameMember("model/blade.png") });
    const Bytes stage = FixtureStage();
    for (const char* file : { StageFile(kTownStage), StageFile(kFieldStage), "model/map/dan/fild1.x" })
        members.push_back({ file, stage });
    std::erase_if(members, [&](const Member& m) {
        return std::any_of(
            maps.begin(), maps.end(), [&](const Member& given) { return given.first == m.first; });
    });
    members.insert(members.end(), maps.begin(), maps.end());
    return members;
}

inline constexpr std::uint32_t kSeed = 20240611u;

class FieldFixture : public graphicstest::GraphicsFixture {
protected:
    void SetUp() override { StartWith({}); }

    void TearDown() override
    {
        GetEffectList().Clear();
        field.Clear();
        GetSystemContext().graphics = nullptr;
        Stop();
    }

    // The field set up as the field scene does, over an archive of FieldMembers with the maps.
    void StartWith(const std::vector<Member>& maps)
    {
        members_ = FieldMembers(maps);
        Start(members_);
        GetSystemContext().graphics = &gm();
        GetProgressRecord().Reset();
        GetEffectList().Clear();
        plat::CrtSrand(kSeed);
        field.Init();
        field.device = gm().device;
        ASSERT_EQ(field.skinnedEffect.Load(gm().device, kSkinnedMeshEffect), gpu::kOk);
        GetItemDropper().SetItemList(&field.itemList);
    }

    // The archive rewritten with the members of the last StartWith that `keep` accepts.
    template <typename Keep> void KeepMembers(Keep keep)
    {
        std::vector<Member> kept;
        for (const Member& m : members_)
            if (keep(m.first))
                kept.push_back(m);
        folder->write("data/Data1.dat", graphicstest::ArchiveBytes(graphicstest::WithStartupEffects(kept)));
    }

    // What the load-map command does: the quest mode, the load, one field update.
    void Load(const char* name, bool quest)
    {
        field.questMode = quest;
        field.LoadMapFile(name);
        field.Update();
    }

    // One frame as the field scene and the system update run it: the field, then the effects.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            field.Update();
            GetEffectList().Update();
        }
    }

    cChara& Chara(std::int32_t n) { return *static_cast<cChara*>(GetListObject(field.charaList, n)); }
    cPlayer& Hero() { return *field.player; }

    cField field;
    worldtest::SoundLog sounds;

private:
    std::vector<Member> members_;
};

} // namespace fieldtest
