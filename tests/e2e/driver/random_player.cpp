/*
 * Plays the game at random by giving it one set of keys per frame, chosen from what the game shows
 * at that moment. NextFrame reports to the channel, brings the counts and the stall watch up to
 * date, and then normally leaves the keys to Decide, which tries the title, menus, messages, the
 * board and the save screen before the field. Choices that take several frames are kept in
 * members, where -1 or Intent::None means that a new one is due. The keys given are kept in
 * previous_ for the next frame's decision.
 */
#include "random_player.h"

#include "game_view.h"
#include "platform/input/key_codes.h"
#include "platform/os/crt_random.h"
#include "scenes/field_scene.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "scenes/title_scene.h"
#include "ui/select_menu.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

namespace e2e {
namespace {

using namespace plat::input;

constexpr int kSlotsUsed = 8; // saves go into slots 1 to 8
constexpr int kIntentFrames = 1500; // an intent gives up after this many frames
constexpr int kNoisePercentPerFrame = 1;
constexpr int kF2OneIn = 20000;
constexpr int kKeys[] = { kKeyZ, kKeyX, kKeyUp, kKeyDown, kKeyLeft, kKeyRight };

// The slots whose file exists.
std::vector<int> UsedSlots()
{
    std::vector<int> slots;
    for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
        SlotHeader header;
        if (ReadSlotHeader(slot, header))
            slots.push_back(slot);
    }
    return slots;
}

// The quests (0 to 39) the board offers.
std::vector<int> UnlockedQuests()
{
    std::vector<int> quests;
    for (int quest = 0; quest < cQuestSelect::kQuestCount; ++quest)
        if (GetProgressRecord().data.quests[quest].unlocked)
            quests.push_back(quest);
    return quests;
}

// The modification times of the slots the player saves into, as one string.
std::string SlotTimes()
{
    std::string times;
    for (int slot = 1; slot <= kSlotsUsed; ++slot)
        times += SlotStamp(slot) + ",";
    return times;
}

} // namespace

std::string PlayCounts::Text() const
{
    std::ostringstream out;
    out << "new games " << newGames << ", loads " << loads << ", talks " << talks << ", boards " << boards
        << ", quests started " << questsStarted << ", cleared " << questsCleared << ", failed "
        << questsFailed << ", saves " << saves << ", stalls " << stalls;
    return out.str();
}

int RandomPlayer::Roll(int n)
{
    // For n of 0 or less no number is drawn and 0 comes back, so a caller indexing a list has to
    // rule out an empty one first.
    return n > 0 ? plat::CrtRand() % n : 0;
}

void RandomPlayer::NextFrame(Keys& out)
{
    if (frame_ == 0)
        plat::CrtSrand(seed_);
    // Raised before it is shared, so the first count the watcher sees is 1; HangWatch takes 0 for
    // a child still starting.
    ++frame_;
    channel_.CountFrame(frame_, "soak, frame " + std::to_string(frame_) + ": " + Describe());
    if (frame_ % kReportFrames == 0)
        std::fprintf(stderr, "frame %ld: %s\n", frame_, Describe().c_str());
    Count();
    townTeller_.Tell(channel_, frame_);
    if (std::string where = Whereabouts(); where != whereabouts_) {
        whereabouts_ = std::move(where);
        framesInPlace_ = 0;
    } else if (++framesInPlace_ == kStallFrames) {
        // The test for equality counts a stall once, however long it lasts. framesInPlace_ goes on
        // growing, so the backing out below continues until the place changes.
        ++counts_.stalls;
        std::fprintf(
            stderr, "frame %ld: stalled for %ld frames: %s\n", frame_, kStallFrames, Describe().c_str());
    }
    if (channel_.stop.load(std::memory_order_relaxed))
        out = KeysOf({ kKeyEscape });
    else if (framesInPlace_ >= kStallFrames && Chance(50))
        out = Tap(kKeyX, previous_);
    else
        out = Decide();
    previous_ = out;
}

Keys RandomPlayer::Decide()
{
    if (Roll(kF2OneIn) == 0)
        return KeysOf({ kKeyF2 });
    // The stray key takes the place of this frame's decision, and only when no key was down the
    // frame before, so it comes as a fresh press.
    if (Chance(kNoisePercentPerFrame) && !AnyDown(previous_))
        return KeysOf({ kKeys[Roll(std::size(kKeys))] });
    if (Title())
        return OnTitle();
    if (const cSelectMenu* menu = OpenMenu(); menu && MenuTakesKeys(*menu))
        return OnMenu(*menu);
    if (MessageWaitsForZ())
        return Tap(Chance(95) ? kKeyZ : kKeyX, previous_);
    if (BoardBrowsing()) {
        if (boardQuest_ < 0) {
            const std::vector<int> quests = UnlockedQuests();
            // The empty test comes first, as Roll(0) would give index 0 of an empty list. While
            // the quest stays -1, the next decision on the board draws again.
            boardQuest_ = quests.empty() || Chance(15) ? -1 : quests[Roll(static_cast<int>(quests.size()))];
            if (boardQuest_ < 0)
                return Tap(kKeyX, previous_);
        }
        return BoardKeys(boardQuest_, previous_);
    }
    boardQuest_ = -1;
    if (SaveScreenBrowsing()) {
        if (slot_ < 0) {
            // The slot is set before the chance of leaving is rolled, so that chance comes once
            // per choice; if the screen stays open, the next decision goes for the slot.
            slot_ = 1 + Roll(kSlotsUsed);
            if (Chance(20))
                return Tap(kKeyX, previous_);
        }
        return SaveScreenKeys(slot_, previous_);
    }
    slot_ = -1;
    return InField();
}

Keys RandomPlayer::OnTitle()
{
    cTitleScene* title = Title();
    if (title->state != 3)
        return {};
    if (title->menuState == 0)
        return Tap(kKeyZ, previous_);
    if (cSaveLoad* screen = title->saveLoad) {
        if (screen->state != 1)
            return {};
        if (slot_ < 0) {
            const std::vector<int> slots = UsedSlots();
            if (slots.empty())
                return Tap(kKeyX, previous_);
            slot_ = slots[Roll(static_cast<int>(slots.size()))];
        }
        return SaveScreenKeys(slot_, previous_);
    }
    if (const cSelectMenu* menu = OpenMenu(); menu && MenuTakesKeys(*menu))
        return OnMenu(*menu);
    if (title->menuState != 3)
        return {};
    if (titleEntry_ < 0) {
        // Roll 0 goes for the quit entry, 1 to 5 for a load when a slot file exists, and the rest
        // for a new game; without files, 1 to 9 all mean a new game.
        const int roll = Roll(10);
        titleEntry_ = roll < 1                 ? cTitleScene::kQuit
            : roll < 6 && !UsedSlots().empty() ? cTitleScene::kLoad
                                               : cTitleScene::kNewGame;
    }
    const Keys keys = TitleKeys(titleEntry_, previous_);
    // Z among the keys means the entry is being confirmed, so it is counted now and forgotten;
    // clearing slot_ makes a load screen that follows choose afresh.
    if (keys[kKeyZ]) {
        counts_.newGames += titleEntry_ == cTitleScene::kNewGame;
        titleEntry_ = -1;
        slot_ = -1;
    }
    return keys;
}

Keys RandomPlayer::OnMenu(const cSelectMenu& menu)
{
    // The title's quit question is always answered no: the session ends only with Escape.
    return picker_.Next(
        menu, [this, &menu] { return Title() ? menu.count - 1 : Roll(menu.count); }, previous_);
}

void RandomPlayer::ChooseIntent(bool inQuest)
{
    const int roll = Roll(100);
    intentInQuest_ = inQuest;
    intentFrames_ = kIntentFrames;
    partner_ = nullptr;
    if (inQuest) {
        intent_ = roll < 85 ? Intent::Fight : roll < 95 ? Intent::Stand : Intent::Walk;
    } else {
        intent_ = roll < 60 ? Intent::Talk : roll < 85 ? Intent::Walk : Intent::Stand;
        if (intent_ == Intent::Talk) {
            const cFieldScene* field = Field();
            const std::size_t count = field->field.charaList.size();
            if (count > 1)
                partner_ = field->Chara(1 + Roll(static_cast<int>(count) - 1));
            if (!partner_)
                intent_ = Intent::Stand;
        }
    }
    // Tested after the fallback above, so a talk that found no partner also gets the short time of
    // 20 to 219 frames.
    if (intent_ == Intent::Walk || intent_ == Intent::Stand)
        intentFrames_ = 20 + Roll(200);
    heading_ = static_cast<float>(Roll(628)) / 100.0f;
}

Keys RandomPlayer::InField()
{
    const cFieldScene* field = Field();
    if (!field || !field->player || field->inputLocked) {
        intent_ = Intent::None;
        return {};
    }
    const bool inQuest = field->inQuest != 0;
    // The None test comes first, so a frame is used up only while an intent holds. Moving between
    // town and quest ends the intent early.
    if (intent_ == Intent::None || --intentFrames_ <= 0 || intentInQuest_ != inQuest)
        ChooseIntent(inQuest);
    switch (intent_) {
    case Intent::Walk:
        return Walker::ArrowsFor(heading_);
    case Intent::Talk:
        // The partner is looked up again: a map load may have replaced it.
        for (const ObjectListEntry& entry : field->field.charaList)
            if (entry.object == partner_) {
                if (CharaInFront() != partner_)
                    return walker_.Toward(partner_->position);
                intent_ = Intent::None;
                return Tap(kKeyZ, previous_);
            }
        intent_ = Intent::None;
        return {};
    case Intent::Fight:
        return fighter_.Next(previous_);
    case Intent::Stand:
    case Intent::None:
        break;
    }
    return {};
}

void RandomPlayer::Count()
{
    const cFieldScene* field = Field();
    const int flow = field ? field->state : -1;
    if (flow != lastFlowState_) {
        counts_.questsFailed += flow == kSceneRetryQuestion;
        // A talk counts only when it begins from the idle state, so coming back to it from another
        // state adds nothing.
        counts_.talks += flow == kSceneTalk && lastFlowState_ == kSceneIdle;
        lastFlowState_ = flow;
    }
    long plays = 0;
    long clears = 0;
    for (int quest = 0; quest < kQuestsInUse; ++quest) {
        plays += GetProgressRecord().data.quests[quest].playCount;
        clears += GetProgressRecord().data.quests[quest].clearCount;
    }
    // A new game or a load starts the counts afresh.
    if (field && plays >= lastPlays_ && clears >= lastClears_) {
        // Plays going from 7 to 8 add 1; a fall from 8 to 0 adds nothing, and 0 is what the next
        // frame compares with.
        counts_.questsStarted += plays - lastPlays_;
        counts_.questsCleared += clears - lastClears_;
    }
    lastPlays_ = plays;
    lastClears_ = clears;

    const bool board = Board() != nullptr;
    counts_.boards += board && !lastBoard_;
    lastBoard_ = board;
    const cSaveLoad* screen = SaveScreen();
    if (screen && screen->mode == cSaveLoad::kSaveMode) {
        const std::string slots = SlotTimes();
        // The string always holds its eight commas, so an empty one means the first look at this
        // screen, which sets the baseline and counts nothing. Clearing it below keeps file changes
        // made away from the screen out of the count.
        counts_.saves += !lastSlotTimes_.empty() && slots != lastSlotTimes_;
        lastSlotTimes_ = slots;
    } else {
        lastSlotTimes_.clear();
    }
    const bool loaded = screen && screen->loaded == 1;
    counts_.loads += loaded && !lastLoaded_;
    lastLoaded_ = loaded;
}

} // namespace e2e
