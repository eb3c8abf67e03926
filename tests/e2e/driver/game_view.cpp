/*
 * Finds the game's live objects and answers questions about them without changing them. Title and
 * Field look up a scene through the task pool by its task's callback, and the lookups of scripts,
 * menus, screens, characters and coins start from those two. Nothing is remembered between calls,
 * and the pointers handed out belong to the game, so they should be fetched again for each frame.
 * Describe and Whereabouts put the same answers into text.
 */
#include "game_view.h"

#include "core/task.h"
#include "graphics/texture_manager.h"
#include "scenes/field_scene.h"
#include "scenes/game_scene.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "scenes/scene_tasks.h"
#include "scenes/slot_file.h"
#include "scenes/title_scene.h"
#include "scripting/scenario_player.h"
#include "sound/sound_tables.h"
#include "ui/select_menu.h"
#include "ui/system_message.h"
#include "world/field_collision.h"
#include "world/geometry.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <utility>

namespace e2e {
namespace {

// The first live task running `callback`.
const TaskRecord* TaskOf(TaskCallback callback)
{
    const TaskPool* pool = GetTaskPool();
    if (!pool)
        return nullptr;
    for (const TaskRecord& slot : pool->slots)
        if ((slot.flag & kTaskLiveFlag) && slot.callback == callback)
            return &slot;
    return nullptr;
}

// The cast is unchecked: Scene must be the very type that the task with this callback stores, as
// in the pairs used by Title and Field.
template <class Scene> Scene* SceneOf(TaskCallback callback)
{
    const TaskRecord* task = TaskOf(callback);
    return task ? static_cast<Scene*>(GetTaskScene(task)) : nullptr;
}

cSelectMenu* TitleQuestionMenu()
{
    cTitleScene* title = Title();
    if (!title)
        return nullptr;
    // The title's own question goes before the one of its save/load screen.
    if (title->questionMenu)
        return title->questionMenu;
    return title->saveLoad ? title->saveLoad->questionMenu : nullptr;
}

cSelectMenu* ScriptMenu(cScenarioPlayer& script)
{
    if (script.choiceMenu)
        return script.choiceMenu.get();
    // The script holds its screens by a base pointer; the cast gives null for an absent screen as
    // for one of another type, so both fall through to the next test.
    if (auto* save = dynamic_cast<cSaveLoad*>(script.saveScreen.get()); save && save->questionMenu)
        return save->questionMenu;
    if (auto* board = dynamic_cast<cQuestSelect*>(script.questSelect.get()); board && board->questionMenu)
        return board->questionMenu;
    return nullptr;
}

bool IsAlive(const cChara& chara)
{
    // The flag and the states are tested side by side, so either is enough to rule a character
    // out; one that is respawning does not count as alive either.
    return !chara.dead && chara.state != kStateDying && chara.state != kStateDead && chara.state != kStateGone
        && chara.state != kStateRespawn;
}

// The name of the running scene's task; the quit task goes before the game's, which goes
// before the title's, while two run in the frame of a hand-over.
const char* RunningScene()
{
    const std::pair<TaskCallback, const char*> scenes[]
        = { { QuitTask, "quit" }, { GameTask, "game" }, { TitleTask, "title" }, { LogoTask, "logo" } };
    for (const auto& [task, name] : scenes)
        if (TaskOf(task))
            return name;
    return "none";
}

} // namespace

cTitleScene* Title()
{
    return SceneOf<cTitleScene>(TitleTask);
}

bool TitleEntriesTakeKeys()
{
    // State and menuState are not enough: while the cursor's layer is busy a key would come too
    // early, so TitleKeys sends none until it rests.
    const cTitleScene* title = Title();
    return title && title->state == 3 && title->menuState == 3
        && !title->layers[cTitleScene::kCursorBLayer].busy;
}

cFieldScene* Field()
{
    cGameScene* game = SceneOf<cGameScene>(GameTask);
    // The field scene is a member of the game scene, so this pointer is valid only as long as the
    // game's scene lives.
    return game ? &game->fieldScene : nullptr;
}

cScenarioPlayer* Script(int slot)
{
    cFieldScene* field = Field();
    // The index is not checked; callers keep it from 0 to below ScriptHolder::kSlotCount.
    return field ? field->scripts.slots[slot].get() : nullptr;
}

std::string ScriptName(int slot)
{
    const cScenarioPlayer* script = Script(slot);
    // The "" makes an ended script and an absent field look the same to callers, which compare
    // names only.
    return script ? script->scriptName : "";
}

cSelectMenu* OpenMenu()
{
    // The first menu found wins: the title's, then the retry question, then the scripts' in slot
    // order.
    if (cSelectMenu* menu = TitleQuestionMenu())
        return menu;
    cFieldScene* field = Field();
    if (!field)
        return nullptr;
    if (field->retryMenu)
        return field->retryMenu;
    for (const auto& slot : field->scripts.slots)
        if (slot)
            if (cSelectMenu* menu = ScriptMenu(*slot))
                return menu;
    return nullptr;
}

bool MenuTakesKeys(const cSelectMenu& menu)
{
    // The count is tested first, so that entry 0 is looked at only when the menu has one.
    if (menu.count == 0 || menu.entries[0].busy)
        return false;
    if (menu.state == cSelectMenu::kReady)
        return true;
    // With the cursor still moving the answer is false, which keeps MenuChooser from counting a
    // row twice or confirming too early.
    return menu.state == cSelectMenu::kSelect && menu.cursorTween.doneCounter == 0;
}

bool MessageWaitsForZ()
{
    for (int slot = 0; slot < ScriptHolder::kSlotCount; ++slot) {
        const cScenarioPlayer* script = Script(slot);
        if (!script)
            continue;
        // All three are needed: the script wants a key, the window has stopped moving and the text
        // is complete. Z is thus not sent while the message is still being typed.
        if (script->clickPending && script->messageWindow.state == cMessageWindow::kIdle
            && script->messageWindow.text.IsComplete())
            return true;
        if (script->mode == kScriptModeSystemMessage && script->modeStep == 1)
            return true;
    }
    return false;
}

cQuestSelect* Board()
{
    // The search ends at the first slot with a screen; were that not a cQuestSelect, the result
    // would be null without a look at later slots.
    for (int slot = 0; slot < ScriptHolder::kSlotCount; ++slot)
        if (cScenarioPlayer* script = Script(slot); script && script->questSelect)
            return dynamic_cast<cQuestSelect*>(script->questSelect.get());
    return nullptr;
}

cSaveLoad* SaveScreen()
{
    // The title's screen goes first; the scripts' slots are searched only when it has none.
    if (cTitleScene* title = Title(); title && title->saveLoad)
        return title->saveLoad;
    for (int slot = 0; slot < ScriptHolder::kSlotCount; ++slot)
        if (cScenarioPlayer* script = Script(slot); script && script->saveScreen)
            return dynamic_cast<cSaveLoad*>(script->saveScreen.get());
    return nullptr;
}

bool BoardBrowsing()
{
    const cQuestSelect* board = Board();
    return board && board->state == 1;
}

bool SaveScreenBrowsing()
{
    const cSaveLoad* screen = SaveScreen();
    return screen && screen->state == 1;
}

std::string SlotStamp(int slot)
{
    std::error_code error;
    // The overload with an error code does not throw, so a slot without a file gives "-" instead
    // of ending the run.
    const auto time = std::filesystem::last_write_time(SlotFilePath(slot), error);
    // The number is a tick count from the file clock's own epoch: fit for telling whether a file
    // changed, not for showing as a date.
    return error ? "-" : std::to_string(time.time_since_epoch().count());
}

cChara* CharaWithTalkScript(const char* name)
{
    cFieldScene* field = Field();
    if (!field)
        return nullptr;
    for (const ObjectListEntry& entry : field->field.charaList) {
        auto* chara = dynamic_cast<cChara*>(entry.object);
        // Names are compared as C strings, case included; the first match in list order wins.
        if (entry.type == kObjectChara && chara && std::strcmp(chara->talkScriptName, name) == 0)
            return chara;
    }
    return nullptr;
}

cChara* CharaInFront()
{
    cFieldScene* field = Field();
    // The ray starts from the player, so without one there is no answer.
    return field && field->player ? FindFirstRayHit(*field->player, field->field.charaList) : nullptr;
}

std::vector<cChara*> LiveMonsters()
{
    std::vector<cChara*> monsters;
    cFieldScene* field = Field();
    // The town's list holds villagers, who must not be taken for monsters, so outside a quest the
    // result is empty.
    if (!field || field->inQuest == 0)
        return monsters;
    for (const ObjectListEntry& entry : field->field.charaList) {
        auto* chara = dynamic_cast<cChara*>(entry.object);
        if (entry.type == kObjectChara && chara && IsAlive(*chara))
            monsters.push_back(chara);
    }
    return monsters;
}

const cChara* NearestMonster()
{
    const cChara* nearest = nullptr;
    // The strict comparison keeps the earlier monster on a tie. Without a player all distances are
    // the same huge value, so the first in the list is returned.
    for (const cChara* monster : LiveMonsters())
        if (!nearest || DistanceToPlayer(*monster) < DistanceToPlayer(*nearest))
            nearest = monster;
    return nearest;
}

const cObjItem* NearestCoin()
{
    const cFieldScene* field = Field();
    const cObjItem* nearest = nullptr;
    if (!field || !field->player)
        return nullptr;
    const dx::Vec4& at = field->player->position;
    for (const ObjectListEntry& entry : field->field.itemList) {
        const auto* coin = dynamic_cast<const cObjItem*>(entry.object);
        // A coin with flight time left is skipped even when it is the nearest, as its position is
        // not yet where it will lie.
        if (coin && coin->flightTime == 0
            && (!nearest || FlatDistance(at, coin->position) < FlatDistance(at, nearest->position)))
            nearest = coin;
    }
    return nearest;
}

float FlatDistance(const dx::Vec4& a, const dx::Vec4& b)
{
    // Height is left out: from (0, 5, 0) to (3, 9, 4) the distance is 5.
    return std::hypot(a.x - b.x, a.z - b.z);
}

float DistanceToPlayer(const cChara& chara)
{
    const cFieldScene* field = Field();
    // The largest float makes tests of the form "within this distance" fail, so callers such as
    // MonsterWithin need no check of their own for the player.
    if (!field || !field->player)
        return std::numeric_limits<float>::max();
    return FlatDistance(field->player->position, chara.position);
}

float HeadingFromPlayer(const dx::Vec4& point)
{
    const cFieldScene* field = Field();
    // The 0 is also a valid heading, so a caller that must tell the two apart checks for the
    // player first, as PlayerFaces does.
    return field && field->player ? HeadingToward(field->player->position, point).y : 0.0f;
}

bool SwingsNow(const cChara& chara)
{
    // kStateMove is not among these; Fighter::Next tests it separately where it should count as
    // swinging.
    return chara.state == kStateAttack || chara.state == kStateSwing2 || chara.state == kStateSwing3;
}

bool PlayerFaces(const cChara& chara, float tolerance)
{
    const cFieldScene* field = Field();
    if (!field || !field->player)
        return false;
    const float wanted = HeadingFromPlayer(chara.position);
    // The difference is wrapped because headings meet at half a turn: 3.1 and -3.1 differ by 6.2
    // as numbers but by only about 0.08 as angles.
    return std::fabs(WrapAngle(field->player->rotation.y - wanted)) <= tolerance;
}

CacheCounts CachedContent()
{
    CacheCounts counts;
    // Without a field scene the model count stays 0.
    if (const cFieldScene* field = Field())
        counts.models = static_cast<long>(field->field.modelCache.size());
    cTextureManager& textures = GetTextureManager();
    // The comparison adds 1 for a handle with a name and 0 for one without.
    for (const TextureHandle& handle : textures.handles)
        counts.textures += handle.name[0] != '\0';
    counts.oggSources = static_cast<long>(textures.OggCache().Size());
    // A sound that is not in the cache adds nothing. The idle clones are reached through the names
    // of the two file tables, while oggSources above is the size of the cache itself.
    const auto idle = [&](const char* name) {
        const Dix::sp<Dix::OggVorbisMemory> source = textures.FindOggMemory(name);
        return source ? static_cast<long>(source->IdleClones()) : 0L;
    };
    for (const auto& name : g_seFileTable)
        counts.idleClones += idle(name);
    for (const auto& name : g_bgmFileTable)
        counts.idleClones += idle(name);
    return counts;
}

std::string Whereabouts()
{
    std::string where = RunningScene();
    // Positions and HP are left out, so walking about does not change the text. State 2 in town
    // with main script "abc" and no talk gives "game 2 town abc ", with the space at the end.
    if (const cFieldScene* field = Field())
        where += " " + std::to_string(field->state) + (field->inQuest ? " quest " : " town ")
            + field->mainScriptName + " " + ScriptName(1);
    return where;
}

std::string Describe()
{
    std::ostringstream out;
    out << "scene " << RunningScene();
    if (const cTitleScene* title = Title())
        out << ", title state " << title->state << " menu state " << title->menuState << " cursor "
            << title->cursor;
    if (const cFieldScene* field = Field()) {
        // The field keeps the main script's name apart from the script itself, so slot 0 is asked
        // whether it still runs; a name alone does not mean that it does.
        out << ", flow state " << field->state << (field->inQuest ? " in a quest" : " in town") << ", input "
            << (field->inputLocked ? "locked" : "free") << ", main script \"" << field->mainScriptName
            << "\" (" << (Script(0) ? "running" : "ended") << "), talk \"" << ScriptName(1) << "\"";
        if (field->player) {
            const dx::Vec4& p = field->player->position;
            out << ", player at (" << p.x << ", " << p.y << ", " << p.z << ") state " << field->player->state;
        }
        // The count and the nearest monster come from separate walks through the list; in town
        // they give 0 and nothing.
        out << ", " << LiveMonsters().size() << " monsters";
        if (const cChara* monster = NearestMonster())
            out << ", the nearest at (" << monster->position.x << ", " << monster->position.y << ", "
                << monster->position.z << ") state " << monster->state;
    }
    if (const cSelectMenu* menu = OpenMenu())
        out << ", a menu in state " << menu->state << " on entry " << menu->chosen;
    if (MessageWaitsForZ())
        out << ", a message waits for Z";
    if (const cQuestSelect* board = Board())
        out << ", the board in state " << board->state;
    if (const cSaveLoad* screen = SaveScreen())
        out << ", the save screen in state " << screen->state;
    // The record is global, so this part is printed whichever scene runs, even none.
    const ProgressRecord& record = GetProgressRecord();
    // The stored level counts from 0, so index 4 is printed as level 5.
    out << ", level " << record.status.levelIndex + 1 << ", HP " << record.status.hp << ", gold "
        << record.status.gold << ", targets left " << record.remainingTargets;
    return out.str();
}

} // namespace e2e
