// The demo game as the build packs it (build/game/data): a new game's opening leads into the
// town with its villagers, the guild master's talk opens the quest board, and quest 1 places
// its monsters; through the game task and the system update on the recording backend.
#include "content/enemy_table.h"
#include "content/model_tables.h"
#include "game_scene_fixture.h"
#include "graphics/camera.h"
#include "platform/os/crt_random.h"
#include "scenes/quest_select.h"
#include "world/player.h"

#include <filesystem>

namespace {

using namespace scenetest;

class DemoTownTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        gm().ReleaseTexture(0);
        GetTextureManager().RegisterScreenCapture();
        for (const char* archive : { "Data1.dat", "Data2.dat" }) {
            const std::filesystem::path built
                = std::filesystem::path(VALNERIA_BUILD_DIR) / "game/data" / archive;
            ASSERT_TRUE(std::filesystem::is_regular_file(built)) << "build the game_data target first";
            std::filesystem::remove(*folder / "data" / archive);
            std::filesystem::create_symlink(built, *folder / "data" / archive);
        }
        GetProgressRecord().Reset();
        plat::CrtSrand(7);
        game = CreateTask(0, GameTask);
        Frame(); // the game scene made
    }

    void TearDown() override
    {
        ShutdownTasks();
        GetEffectList().Clear();
        SceneFixture::TearDown();
    }

    cFieldScene& Scene() { return static_cast<cGameScene*>(GetTaskScene(game))->fieldScene; }

    // The first script of the two slots that waits for the confirm key with its text shown,
    // or whose menu is ready for a key.
    bool WaitsForZ()
    {
        for (const auto& slot : Scene().scripts.slots) {
            const cScenarioPlayer* p = slot.get();
            if (!p)
                continue;
            if (p->clickPending && p->messageWindow.state == cMessageWindow::kIdle
                && p->messageWindow.text.IsComplete())
                return true;
            const cSelectMenu* menu = p->choiceMenu.get();
            if (menu && (menu->state == cSelectMenu::kReady || menu->state == cSelectMenu::kSelect)
                && !menu->entries[0].busy)
                return true;
        }
        return false;
    }

    // Frames until `done`, answering every message and menu with Z (the first of the
    // choices); false when it did not come within `limit` frames.
    template <class Predicate> bool PlayUntil(Predicate done, int limit = 3000)
    {
        for (int n = 0; n < limit; ++n) {
            if (done())
                return true;
            if (WaitsForZ())
                Tap(kKeyZ);
            else
                Frame();
        }
        return done();
    }

    // A new game up to the town script's end: the town in state 0 with the input free.
    void ReachTown()
    {
        ASSERT_TRUE(PlayUntil([this] {
            return std::strcmp(Scene().mainScriptName, "town") == 0 && !Scene().scripts.slots[0]
                && Scene().state == kSceneIdle && !Scene().inputLocked && Scene().player
                && Scene().player->state == kStateIdle;
        }));
    }

    TaskRecord* game = nullptr;
};

TEST_F(DemoTownTest, ANewGameLeadsIntoTheTownWithItsVillagers)
{
    ReachTown();
    cFieldScene& scene = Scene();
    ASSERT_EQ(scene.field.charaList.size(), 9u) << "the player and eight villagers";
    EXPECT_EQ(scene.field.charaList[0].object, scene.player);
    EXPECT_EQ(scene.field.charaList[0].modelIndex, 1) << "the hero of the town";
    EXPECT_EQ(scene.player->weapon, nullptr);
    EXPECT_NEAR(scene.player->position.z, -60.0f, 1.0f);
    const std::int32_t rows[] = { 6, 3, 8, 5, 2, 9, 7, 10 }; // ガルド, ミント, ... (docs/story.md)
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(scene.field.charaList[i + 1].modelIndex, rows[i]) << i + 1;
    EXPECT_STREQ(scene.Chara(1)->talkScriptName, "town/board");
    EXPECT_STREQ(scene.Chara(2)->talkScriptName, "town/save");
    EXPECT_EQ(scene.field.mapList.size(), 1u);
    EXPECT_EQ(scene.field.mapList[0].modelIndex, 7) << "the town stage";
    EXPECT_EQ(scene.skySprite.texture, scene.skyTextures[1]) << "the morning sky";
    EXPECT_EQ(scene.currentCamera->position.y, 140.0f);
    EXPECT_EQ(scene.sceneMode, 0);
    EXPECT_EQ(GetProgressRecord().data.quests[0].unlocked, 1) << "the opening unlocks quest 1";
}

TEST_F(DemoTownTest, TheGuildMastersTalkOpensTheBoardAndQuestOnePlacesItsMonsters)
{
    ReachTown();
    // In front of the guild master, facing him.
    cPlayer* hero = Scene().player;
    hero->position = { 0, 0.5f, 56, 1 };
    hero->rotation = hero->turnTarget = { 0, 3.1415927f, 0, 1 };
    Frame();
    Frame({ kKeyZ });
    ASSERT_EQ(Scene().state, kSceneTalk);
    ASSERT_NE(Scene().scripts.slots[1], nullptr);
    EXPECT_STREQ(Scene().scripts.slots[1]->scriptName, "town/board");
    const auto board = [this]() -> const cQuestSelect* {
        const cScenarioPlayer* talk = Scene().scripts.slots[1].get();
        return talk ? static_cast<const cQuestSelect*>(talk->questSelect.get()) : nullptr;
    };
    ASSERT_TRUE(PlayUntil([&] { return board() && board()->state == 1; }));
    Frame();
    Tap(kKeyZ);
    Answer(true, [&] { return board() ? board()->questionMenu : nullptr; });
    ASSERT_TRUE(PlayUntil([this] { return Scene().inQuest == 1; }));

    ASSERT_TRUE(PlayUntil([this] { return GetProgressRecord().remainingTargets == 3; }));
    const cField& field = Scene().field;
    ASSERT_EQ(field.charaList.size(), 4u) << "the player and the three Gran fighters";
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(field.charaList[i].modelIndex, kEnemyTable[0].model) << i;
    ASSERT_NE(Scene().player, nullptr);
    EXPECT_NE(Scene().player->weapon, nullptr) << "the sword";
    EXPECT_NEAR(Scene().player->position.z, -333.0f, 1.0f) << "at the stage's start";
    EXPECT_STREQ(field.mapFolder, "map/fild/");
    ASSERT_EQ(field.mapList.size(), 1u);
    EXPECT_EQ(field.mapList[0].modelIndex, 10) << "ラスター平原, floor 1";
    EXPECT_STREQ(GetProgressRecord().data.talkScriptName, "town/board");
    EXPECT_EQ(GetProgressRecord().data.talkCharaIndex, 1);
}

} // namespace
