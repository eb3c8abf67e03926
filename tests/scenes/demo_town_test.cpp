// The demo game as the build packs it (build/game/data): a new game's opening leads into the
// town with its villagers, the guild master's talk opens the quest board, and quest 1 places
// its monsters; through the game task and the system update on the recording backend.
#include "content/enemy_table.h"
#include "content/model_tables.h"
#include "content/quest_tables.h"
#include "game_scene_fixture.h"
#include "graphics/camera.h"
#include "platform/d3dx/image_decode.h"
#include "platform/os/crt_random.h"
#include "platform/text/cp932.h"
#include "scenes/quest_select.h"
#include "support/built_archive.h"
#include "world/geometry.h"
#include "world/player.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

    // The quest board of the guild master's talk, or null.
    cQuestSelect* Board()
    {
        cScenarioPlayer* talk = Scene().scripts.slots[1].get();
        return talk ? static_cast<cQuestSelect*>(talk->questSelect.get()) : nullptr;
    }

    // From the town, the guild master's talk up to his board, browsing.
    void OpenTheBoard()
    {
        ReachTown();
        // In front of the guild master, facing him.
        cPlayer* hero = Scene().player;
        hero->position = { -40, 0.5f, 86, 1 };
        hero->rotation = hero->turnTarget = { 0, 3.1415927f, 0, 1 };
        Frame();
        Frame({ kKeyZ });
        ASSERT_EQ(Scene().state, kSceneTalk);
        ASSERT_NE(Scene().scripts.slots[1], nullptr);
        EXPECT_STREQ(Scene().scripts.slots[1]->scriptName, "town/board");
        ASSERT_TRUE(PlayUntil([&] { return Board() && Board()->state == 1; }));
    }

    // From the town, the guild master's talk, the board and quest 1 taken, up to the fight:
    // its three targets placed.
    void TakeQuestOne()
    {
        OpenTheBoard();
        if (HasFatalFailure())
            return;
        Frame();
        Tap(kKeyZ);
        Answer(true, [&] { return Board() ? Board()->questionMenu : nullptr; });
        ASSERT_TRUE(PlayUntil([this] { return Scene().inQuest == 1; }));
        ASSERT_TRUE(PlayUntil([this] { return GetProgressRecord().remainingTargets == 3; }));
    }

    TaskRecord* game = nullptr;
};

TEST_F(DemoTownTest, ANewGameLeadsIntoTheTownWithItsVillagers)
{
    ReachTown();
    cFieldScene& scene = Scene();
    ASSERT_EQ(scene.field.charaList.size(), 10u) << "the player and nine villagers";
    EXPECT_EQ(scene.field.charaList[0].object, scene.player);
    EXPECT_EQ(scene.field.charaList[0].modelIndex, 1) << "the hero of the town";
    EXPECT_EQ(scene.player->weapon, nullptr);
    EXPECT_NEAR(scene.player->position.z, -70.0f, 1.0f);
    const std::int32_t rows[] = { 6, 3, 8, 5, 2, 9, 7, 10, 4 }; // ガルド, ミント, ... (docs/story.md)
    for (int i = 0; i < 9; ++i)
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
    TakeQuestOne();
    if (HasFatalFailure())
        return;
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

// The first column of the picture that is not wholly transparent; its width when there is none.
int FirstInkedColumn(const std::string& member)
{
    const testsupport::BuiltArchive archive("Data1.dat");
    const std::vector<std::uint8_t> bytes = archive.Member(member);
    dx::Image image;
    if (!dx::DecodeImage(bytes.data(), bytes.size(), &image))
        return -1;
    int first = image.width;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < first; ++x)
            if (image.pixels[static_cast<std::size_t>(y * image.width + x)] >> 24 != 0)
                first = x;
    return first;
}

// Every title of the quest table, laid out in a row of the board as the board lays its
// titles out, ends before the new or cleared mark of that row begins.
TEST_F(DemoTownTest, EveryQuestTitleFitsBesideTheMarksOfItsRow)
{
    OpenTheBoard();
    if (HasFatalFailure())
        return;
    cQuestSelect& board = *Board();
    const int inked = std::min(FirstInkedColumn("sys/questnew.png"), FirstInkedColumn("sys/questclear.png"));
    ASSERT_GE(inked, 0) << "the marks' pictures";
    constexpr int kRows = cQuestSelect::kRowsPerPage;
    static_assert(sizeof board.entries[0].title == sizeof g_questTable[0].title);
    for (int first = 0; first < kQuestTableRows; first += kRows) {
        for (int i = 0; i < kRows; ++i)
            std::memcpy(board.entries[board.page * kRows + i].title, g_questTable[first + i].title,
                sizeof board.entries[0].title);
        board.ShowTitles();
        for (int i = 0; i < kRows; ++i) {
            const cHMes& title = board.titleTexts[i];
            ASSERT_GT(title.cellCount, 0) << first + i;
            const int last = title.cellCount - 1;
            const int glyph = title.cells[last].glyphLayer.spriteSlot;
            ASSERT_GE(glyph, 0) << first + i;
            const float end = SlotX(glyph) + Slot(glyph).width;
            const float mark = SlotX(board.marks[i].spriteSlot) + static_cast<float>(inked);
            EXPECT_LE(end, mark) << "quest " << first + i << " \"" << plat::Cp932ToUtf8(g_questTable[first + i].title)
                                 << "\" ends at " << end << ", its mark begins at " << mark;
        }
    }
}

// A Gran fighter's attack reaches the player about 27 from its position (its attack sphere is
// its radius across, 0.7 of it ahead); the sword's box, as the sword model places it, reaches
// a monster 18 ahead and 30 degrees aside with the first swing, so that the player can strike
// from where the monsters strike.
TEST_F(DemoTownTest, TheFirstSwingReachesAMonsterNearlyAsFarAsItsAttackReachesThePlayer)
{
    TakeQuestOne();
    if (HasFatalFailure())
        return;
    // The fighters stand still; two wait far off.
    std::vector<cChara*> fighters;
    for (std::size_t i = 1; i < Scene().field.charaList.size(); ++i) {
        auto* c = static_cast<cChara*>(Scene().field.charaList[i].object);
        c->aiThinkTimer = 1 << 30;
        fighters.push_back(c);
    }
    ASSERT_TRUE(PlayUntil([this] { return !Scene().inputLocked && Scene().state == kSceneIdle; }));
    cPlayer* hero = Scene().player;
    for (const float aside : { 0.0f, 0.52f }) {
        for (int f = 0; f < 60; ++f)
            Frame();
        cChara* target = fighters[0];
        const dx::Vec4 ahead = GetForwardVector({ 0, hero->rotation.y + aside, 0, 1 }, -18.0f);
        target->position = { hero->position.x + ahead.x, hero->position.y, hero->position.z + ahead.z, 1 };
        for (std::size_t i = 1; i < fighters.size(); ++i)
            fighters[i]->position = { 400.0f * static_cast<float>(i), hero->position.y, 0, 1 };
        target->status.hp = target->status.maxHp;
        const std::int32_t before = target->status.hp;
        Frame({ kKeyZ });
        for (int f = 0; f < 40 && target->status.hp == before; ++f)
            Frame();
        EXPECT_LT(target->status.hp, before) << "a monster 18 ahead, " << aside << " aside, is not hit";
    }
}

} // namespace
