/*
 * Builds a crowded battle once and then times repeated logic updates of it; Frame itself draws
 * nothing. The constructor loads the models, points shared global state (graphics, progress
 * record, item dropper, random seed) at the scene and fills one list of characters and one of
 * items. Frame then walks the characters, the items and the effects in that order, and the
 * destructor undoes the set-up. Because that state is global, two scenes must not be alive at
 * once.
 */
#include "bench_device.h"
#include "content/enemy_table.h"
#include "graphics/model_data.h"
#include "platform/os/crt_random.h"
#include "world/chara.h"
#include "world/effect_list.h"
#include "world/object_item.h"
#include "world/object_list.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

// One frame of world logic on the recording backend: the player swinging its sword, 60
// monsters chasing it, 200 coins and 30 live battle effects, with the demo models of the
// game's archive. A flat floor at y = 0 stands in for the field's floor pass.

namespace {

constexpr int kMonsters = 60;
constexpr int kCoins = 200;
constexpr int kEffects = 30;
constexpr int32_t kChaseAction = 13;
constexpr const char* kPlayerModel = "model/jus/jus.x";
constexpr const char* kMonsterModel = "model/enemy/kabo/kabo.x";
constexpr const char* kSwordModel = "model/wepon02.x";

class Scene {
public:
    // An early return leaves ok_ false, yet the destructor still runs, since the constructor
    // itself has finished.
    explicit Scene(bool gl)
        : device_(gl)
    {
        if (!device_.ok())
            return;
        // The order fixes the indices used below: 0 is the player, 1 the monster, 2 the sword.
        for (const char* name : { kPlayerModel, kMonsterModel, kSwordModel })
            if (models_.AddModel(device_.device(), name, 1) != gpu::kOk)
                return;
        GetSystemContext().graphics = &g_graphicsManager;
        GetProgressRecord().Reset();
        GetItemDropper().SetItemList(&items_);
        plat::CrtSrand(1);
        AddPlayer();
        for (int i = 0; i < kMonsters; ++i)
            AddMonster(i);
        // The angle grows by 0.1 radian a coin, so 200 coins wind a little over three times round
        // a circle of radius 150.
        for (int i = 0; i < kCoins; ++i)
            SpawnItem(5, { std::cos(i * 0.1f) * 150, 0, std::sin(i * 0.1f) * 150, 1 });
        ok_ = true;
    }

    ~Scene()
    {
        // The dropper lets go of items_ before that list is cleared, and the characters go before
        // the models they were attached to.
        GetEffectList().Clear();
        GetItemDropper().SetItemList(nullptr);
        ClearItemList(items_);
        ClearObjectList(charas_);
        models_.Clear();
        GetSystemContext().graphics = nullptr;
    }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool ok() const { return ok_; }

    void Frame()
    {
        player_->Attack();
        // The player is the first entry here, so it is updated and floor-tested like the monsters.
        for (ObjectListEntry& e : charas_) {
            auto* c = static_cast<cChara*>(e.object);
            c->Update();
            StandOnFloor(*c);
        }
        for (ObjectListEntry& e : items_) {
            auto* coin = static_cast<cObjItem*>(e.object);
            coin->Update();
            // A falling coin at height 3 is set down at 0, while one at 7 flies on. At exactly 0
            // the test fails, so a landed coin is not landed again.
            if (coin->flightVelocity.y < 0 && coin->position.y > 0 && coin->position.y < 5.0f) {
                coin->flightTime = 0;
                coin->position.y = 0;
                coin->Update();
            }
        }
        KeepEffectsAlive();
        GetEffectList().Update();
    }

private:
    void AddPlayer()
    {
        player_ = new cPlayer;
        player_->AttachModel(device_.device(), models_.at(0).model.get());
        player_->SetupShadow();
        player_->obb.Create(device_.device(), *player_);
        const float r = player_->height;
        player_->spheres[0].Create(0.7f * r, device_.device());
        player_->spheres[1].Create(0.7f * r, device_.device());
        player_->AttachSword(models_.at(2).model.get(), nullptr);
        charas_.push_back({ player_, kObjectPlayerOrCoin, 0, 4 });
    }

    void AddMonster(int i)
    {
        auto* c = new cChara;
        c->AttachModel(device_.device(), models_.at(1).model.get());
        const float r = c->height;
        c->spheres[1].Create(0.7f * r, device_.device());
        c->spheres[3].Create(r, device_.device());
        c->spheres[4].Create(0.5f * r, device_.device());
        c->SetupShadow();
        c->SetAiKind(kEnemyTable[0].aiKind);
        c->ApplyEnemyEntry(0);
        c->spheres[kAttackSphere].centre.z -= 0.7f * r;
        c->spheres[kAttackSphere].Create(r, device_.device());
        c->obb.Create(device_.device(), *c);
        // Sixty monsters stand 6 degrees apart on a circle of radius 90, inside the coins; number
        // 15 is a quarter turn round, at z = 90.
        const float a = i * 6.2831855f / kMonsters;
        c->position = { std::cos(a) * 90, 0, std::sin(a) * 90, 1 };
        c->chasing = 1;
        c->aiAction = kChaseAction;
        c->aiThinkTimer = 0;
        charas_.push_back({ c, kObjectChara, 0, 0 });
    }

    static void StandOnFloor(cChara& c)
    {
        // A rising character is left alone. Update has already run at the height below the floor,
        // hence the matrix is rebuilt after the correction.
        if (c.GetExtraVelocity().y < 0 && c.position.y < 0) {
            c.position.y = 0;
            c.Land();
            c.UpdateWorldMatrix();
        }
    }

    // Replaces finished effects, cycling through the types, so 30 stay alive.
    void KeepEffectsAlive()
    {
        static const int32_t kTypes[] = { kEffectSlashHit, kEffectHitNumber, kEffectBanish, kEffectExpText,
            kEffectPowerUp, kEffectGoldText, kEffectSlashHit2, kEffectDamageNumber };
        while (GetEffectList().Entries().size() < kEffects) {
            // The counter carries on between frames: the first fill uses 0 to 29, so the next
            // replacement is 30 % 8 = 6, kEffectSlashHit2.
            const int32_t type = kTypes[nextType_++ % std::size(kTypes)];
            GetEffectList().Spawn(type, 123, { 0, 10, 0, 1 });
        }
    }

    BenchDevice device_;
    ModelList models_;
    ObjectList charas_;
    ObjectList items_;
    cPlayer* player_ = nullptr;
    size_t nextType_ = 0;
    bool ok_ = false;
};

void WorldFrame(benchmark::State& state)
{
    MeasureFrames<Scene>(state, false, "no graphics device or no demo models in the game archive");
}

} // namespace

BENCHMARK(WorldFrame)->Unit(benchmark::kMicrosecond);
