#pragma once

#include "content/enemy_table.h"
#include "core/system_context.h"
#include "graphics/graphics_fixture.h"
#include "graphics/model_data.h"
#include "graphics/texture_manager.h"
#include "platform/os/crt_random.h"
#include "support/temp_dir.h"
#include "world/chara.h"
#include "world/effect_list.h"
#include "world/object_item.h"
#include "world/object_list.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// Characters, coins and effects on the recording backend, with small rigs made by xrig.
namespace worldtest {

// Motions 0 to `last` of one second, each keying both bones at 0, 0.5 and 1 s; the middle key
// turns the motion's number times `degrees` about x.
inline std::string Motions(int last, const char* boneA, const char* boneB, int degrees)
{
    std::string text;
    for (int m = 0; m <= last; ++m) {
        text += "motion " + std::to_string(m) + " m" + std::to_string(m) + "\n";
        for (const char* bone : { boneA, boneB })
            text += std::string("key ") + bone + " 0 0 0 0\nkey " + bone + " 0.5 "
                + std::to_string(degrees * m) + " 0 0\nkey " + bone + " 1 0 0 0\n";
    }
    return text;
}

// A monster about 9 units tall facing -z with motions 0 to 6.
inline std::string MonsterRig()
{
    return "material body 0.9 0.5 0.1 1\n"
           "bone body - 0 0 0\n"
           "bone head body 0 6 0\n"
           "box body body 0 3 0 4 6 4\n"
           "box head body 0 7.5 0 3 3 3\n"
        + Motions(6, "body", "head", 5);
}

// The player: hips and a right arm holding the joint "handend2_XM_Joint" (left out when
// asked), motions 0 to 9.
inline std::string PlayerRig(bool withHand = true)
{
    std::string rig = "material body 0.3 0.4 0.9 1\n"
                      "bone hips - 0 0 0\n"
                      "bone armR hips -2 10 0\n";
    if (withHand)
        rig += "joint handend2_XM_Joint armR -2 6 -0.3\n";
    return rig
        + "box hips body 0 6 0 4 12 2\n"
          "capsule armR body -2 10 0 -2 6 0 0.5\n"
        + Motions(9, "hips", "armR", 10);
}

// The sword: a grip with "top_Joint" at the guard and "topend_Joint" at the tip.
inline std::string SwordRig(bool withJoints = true)
{
    std::string rig = "material blade 0.8 0.8 0.9 1\n"
                      "bone grip - 0 0 0\n";
    if (withJoints)
        rig += "joint top_Joint grip 0 0 -1.6\n"
               "joint topend_Joint grip 0 0 -11\n";
    return rig + "box grip blade 0 0 -6 0.8 0.2 10\n";
}

// The X file xrig writes for a description (written once per description).
inline std::vector<unsigned char> XFileOf(const std::string& rig)
{
    static std::map<std::string, std::vector<unsigned char>> written;
    if (auto it = written.find(rig); it != written.end())
        return it->second;
    testsupport::TempDir dir;
    dir.write("model.rig", rig);
    const std::string tool = std::string(VALNERIA_BUILD_DIR) + "/tools/xrig/xrig";
    const std::string command = "'" + tool + "' --output '" + (dir / "model.x").string() + "' '"
        + (dir / "model.rig").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << rig;
    return written[rig] = testsupport::readFile(dir / "model.x");
}

// The sound effects asked for: every archive read of the sound cache is logged. The cache keeps
// what it read, so Take empties it for the next plays.
class SoundLog {
public:
    SoundLog()
    {
        GetTextureManager().ClearOggCache();
        GetTextureManager().OggCache().SetMemberReader([this](const char* name, std::vector<uint8_t>&) {
            names_.push_back(name);
            return false;
        });
    }
    ~SoundLog()
    {
        GetTextureManager().ClearOggCache();
        GetTextureManager().OggCache().SetMemberReader(ReadArchiveMember);
    }
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;

    // The names played since the last call (a name played twice in between counts once).
    std::vector<std::string> Take()
    {
        GetTextureManager().ClearOggCache();
        return std::exchange(names_, {});
    }

private:
    std::vector<std::string> names_;
};

inline constexpr uint32_t kSeed = 20240611u;

// The models of the rigs above in the archive, with the textures the world loads; a fixed
// seed, a new game, an empty effect list and an item list the coins go to.
class WorldFixture : public graphicstest::GraphicsFixture {
protected:
    enum ModelIndex { kMonsterModel, kPlayerModel, kSwordModel, kHandlessPlayerModel, kJointlessSwordModel };

    void SetUp() override
    {
        std::vector<graphicstest::Member> members;
        for (const char* texture : { "sys/shadow.png", "sys/coin.png", "sys/effhit.png", "sys/effzan.png",
                 "sys/effhit2.png", "sys/effzan2.png", "sys/spark.bmp", "sys/levelup.png", "sys/sword.png" })
            members.push_back({ texture, graphicstest::SolidPng(16, 16, 0xFFFFFFFF) });
        members.push_back({ "sys/num25.png", graphicstest::SolidPng(250, 25, 0xFFFFFFFF) });
        members.push_back({ "font/font19.png", graphicstest::SolidPng(1216, 1178, 0xFFFFFFFF) });
        const std::string rigs[]
            = { MonsterRig(), PlayerRig(), SwordRig(), PlayerRig(false), SwordRig(false) };
        for (size_t i = 0; i < std::size(rigs); ++i)
            members.push_back({ ModelName(static_cast<int>(i)), XFileOf(rigs[i]) });
        Start(members);
        for (size_t i = 0; i < std::size(rigs); ++i)
            ASSERT_EQ(models.AddModel(gm().device, ModelName(static_cast<int>(i)).c_str(), 1), gpu::kOk);
        GetSystemContext().graphics = &gm();
        GetProgressRecord().Reset();
        GetEffectList().Clear();
        GetItemDropper().SetItemList(&items);
        plat::CrtSrand(kSeed);
    }

    void TearDown() override
    {
        GetEffectList().Clear();
        GetItemDropper().SetItemList(nullptr);
        ClearItemList(items);
        ClearObjectList(charas);
        models.Clear();
        GetSystemContext().graphics = nullptr;
        Stop();
    }

    static std::string ModelName(int index) { return "model/test" + std::to_string(index) + ".x"; }
    cModelData* Model(int index) { return models.at(static_cast<size_t>(index)).model.get(); }

    // A monster of the row as the field places one in a quest: model, hit spheres 2 to 5,
    // shadow, AI preset, row, body box, placed position and rotation.
    cChara& AddMonster(
        int row, const dx::Vec4& at, bool isTarget = false, const dx::Vec4& facing = { 0, 0, 0, 1 })
    {
        auto* c = new cChara;
        c->AttachModel(gm().device, Model(kMonsterModel));
        const float r = c->height;
        c->spheres[1].Create(0.7f * r, gm().device);
        c->spheres[3].Create(r, gm().device);
        c->spheres[4].Create(0.5f * r, gm().device);
        c->SetupShadow();
        c->target = isTarget;
        c->SetAiKind(IsEnemyRow(row) ? kEnemyTable[row].aiKind : 1);
        c->ApplyEnemyEntry(row);
        c->spheres[kAttackSphere].centre.z -= 0.7f * r;
        c->spheres[kAttackSphere].Create(r, gm().device);
        c->obb.Create(gm().device, *c);
        c->obb.offset.y = -2.0f;
        Place(*c, at, facing);
        charas.push_back({ c, kObjectChara, 0, 0 });
        return *c;
    }

    // The player as the field places it: in a quest with its sword, or in the town without.
    cPlayer& AddPlayer(
        const dx::Vec4& at, bool withSword = true, int model = kPlayerModel, int sword = kSwordModel)
    {
        auto* p = new cPlayer;
        p->AttachModel(gm().device, Model(model));
        p->flags |= kDrawnFlag;
        p->SetupShadow();
        p->obb.Create(gm().device, *p);
        p->obb.offset.y = -2.0f;
        const float r = p->height;
        p->spheres[0].Create(0.7f * r, gm().device);
        p->spheres[1].Create(0.7f * r, gm().device);
        p->spheres[3].Create(r, gm().device);
        p->spheres[4].Create(0.5f * r, gm().device);
        if (withSword) {
            p->inQuestField = 1;
            p->AttachSword(Model(sword), nullptr);
        }
        Place(*p, at, { 0, 0, 0, 1 });
        charas.insert(charas.begin(), { p, kObjectPlayerOrCoin, 0, 4 });
        return *p;
    }

    static void Place(cChara& c, const dx::Vec4& at, const dx::Vec4& facing)
    {
        c.position = at;
        c.rotation = facing;
        c.turnTarget = facing;
        c.spawnPosition = at;
        c.spawnRotation = facing;
    }

    // Stands in for the field's floor pass over a flat floor at y = 0: a falling character whose
    // feet went below it stands on it and lands; so does a falling coin within 5 above it.
    static void StandOnFloor(cChara& c)
    {
        if (c.GetExtraVelocity().y < 0 && c.position.y < 0 && c.position.y > -c.height) {
            c.position.y = 0;
            c.Land();
            c.UpdateWorldMatrix();
        }
    }
    static void LandCoin(cObjItem& coin)
    {
        if (coin.flightVelocity.y < 0 && coin.position.y > 0 && coin.position.y < 5.0f) {
            coin.flightTime = 0;
            coin.position.y = 0;
            coin.Update();
        }
    }

    // One frame as the field and the system update will run it: every character, the floor,
    // every coin, then the effect list.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            for (ObjectListEntry& e : charas)
                static_cast<cChara*>(e.object)->Update();
            for (ObjectListEntry& e : charas)
                StandOnFloor(*static_cast<cChara*>(e.object));
            for (ObjectListEntry& e : items)
                static_cast<cObjItem*>(e.object)->Update();
            for (ObjectListEntry& e : items)
                LandCoin(*static_cast<cObjItem*>(e.object));
            GetEffectList().Update();
        }
    }

    // Frames run until the character leaves its current state: the count, or -1 when it stays
    // for `limit` frames.
    int FramesInState(const cChara& c, int limit = 3000)
    {
        const int32_t from = c.state;
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (c.state != from)
                return n;
        }
        return -1;
    }

    // The number of live effects of a type (children not counted).
    static int CountEffects(int32_t type, int32_t* value = nullptr)
    {
        int n = 0;
        for (const EffectListEntry& e : GetEffectList().Entries())
            if (EffectTypeOf(*e.effect) == type) {
                ++n;
                if (value)
                    *value = e.effect->value;
            }
        return n;
    }

    // What an effect was set up as, from what its type creates.
    static int32_t EffectTypeOf(const cEffect& e)
    {
        if (!e.children.empty())
            return kEffectBanish;
        if (!e.text.glyphs.empty())
            return e.text.glyphs[0]->color == 0xFFFFFF00u ? kEffectGoldText : kEffectExpText;
        if (e.number.digits[0].registration)
            return e.number.digits[0].color == 0xFFFF0000u ? kEffectDamageNumber
                : e.number.digits[0].color == 0xFFFFFF00u  ? kEffectCriticalNumber
                                                           : kEffectHitNumber;
        if (e.quads[1].registration)
            return e.quads[1].color == 0xFFFFFF80u ? kEffectSlashHit
                : e.quads[1].color == 0xFFFF2037u  ? kEffectSlashHit2
                                                   : kEffectLevelUp;
        if (e.emitters[1].registration)
            return e.emitters[1].count == 100 ? kEffectSpark : kEffectPowerUp;
        return -1;
    }

    ModelList models;
    ObjectList charas;
    ObjectList items;
    SoundLog sounds;
};

} // namespace worldtest
