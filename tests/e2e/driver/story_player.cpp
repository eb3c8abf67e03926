/*
 * Plays the story by reading the game's state each frame and answering with keys. NextFrame first
 * lets Track compare the progress record with the last known state, to open, update and close
 * quest results and to enforce the limits, and then lets Decide choose the keys. Decide handles
 * the title, hands quests to the fighter and leaves the town to InTown, which goes from errand to
 * errand until the board starts the next quest. The two halves share questIndex_, which is
 * negative outside a tracked quest, and the errand flags, which Track clears after each quest.
 * Once stopped or at the end, the player presses just Escape.
 */
#include "story_player.h"

#include "game_view.h"
#include "platform/input/key_codes.h"
#include "platform/os/crt_random.h"
#include "scenes/field_scene.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "scenes/title_scene.h"
#include "scripting/flag_tables.h"
#include "scripting/script_tables.h"
#include "ui/select_menu.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace e2e {
namespace {

using namespace plat::input;

constexpr long kReportFrames = 10000; // a line of where the game stands goes to stderr
constexpr int kEquipmentTop = 10; // equipment levels the player takes into account
// These index equipmentLevels and are also the entries of the shop's menu, as MenuEntry returns
// the kind itself as its choice.
constexpr int kSkillEquipment = 0, kSpeedEquipment = 1, kCriticalEquipment = 2;
constexpr int kSlotsUsed = 3; // saves go into slots 1 to 3 in turn
// The shop's menu of the three equipment kinds, "explain" and "leave".
constexpr int kShopMenuEntries = 5;
constexpr int kShopLeave = 4;
// The guild master's question after a quest: 0 "look at the board", 1 "not now".
constexpr int kBoardAgain = 0, kBoardNotNow = 1;

// A share in tenths of a percent, as the quest's line prints it (and the summary counts it).
long PerMille(float share)
{
    // 0.4567 becomes 457, which the quest's line prints as 45.7%. A share below zero counts as 0.
    return std::lround(std::max(share, 0.0f) * 1000.0f);
}

// Compared after rounding, so the summary agrees with the printed line: 0.4996 shows as 50.0% and
// is not below half.
constexpr long kHalfPerMille = 500;

int QuestsCleared()
{
    return GetProgressRecord().CountQuestsCleared();
}

} // namespace

int EquipmentToTrain(const ProgressRecord& record)
{
    // The speed of the swing first (it quickens every fight), then the critical rate (its hits
    // go through any defence), then the special attack's power.
    for (int kind : { kSpeedEquipment, kCriticalEquipment, kSkillEquipment }) {
        // A kind at the top level or too dear is passed over, so gold can go to a kind further
        // down the order. With none left the answer is -1.
        const std::int32_t level = record.data.equipmentLevels[kind];
        if (level < kEquipmentTop && PriceOf(level) <= record.status.gold)
            return kind;
    }
    return -1;
}

std::string QuestResult::Line() const
{
    std::ostringstream out;
    out << "quest " << quest << ": level " << levelOnEntry << ", equipment " << equipment[0] << "/"
        << equipment[1] << "/" << equipment[2] << ", attempts " << attempts << ", frames " << frames
        << ", lowest HP " << PerMille(lowestHpShare) / 10 << "." << PerMille(lowestHpShare) % 10 << "%, "
        << (cleared ? "cleared" : "not cleared");
    return out.str();
}

void StoryPlayer::NextFrame(Keys& out)
{
    if (frame_ == 0)
        plat::CrtSrand(options_.seed);
    ++frame_;
    if (channel_) {
        const std::string stage = questIndex_ >= 0 ? "quest " + std::to_string(questIndex_ + 1) : "town";
        channel_->CountFrame(
            frame_, "story run, frame " + std::to_string(frame_) + ": " + stage + "; " + Describe());
    }
    if (frame_ % kReportFrames == 0)
        std::fprintf(stderr, "frame %ld: %s\n", frame_, Describe().c_str());
    // Track comes before the keys are chosen, so a stop it makes sends Escape in this very frame.
    // A stop or end found in Decide sends it from the next.
    if (!stopped_ && !reachedEnd_)
        Track();
    out = stopped_ || reachedEnd_ ? KeysOf({ kKeyEscape }) : Decide();
    previous_ = out;
}

// questIndex_ counts from 0 and the results from 1, so -1 looks for quest 0 and finds nothing. The
// pointer goes into results_ and must not be kept across a push_back.
QuestResult* StoryPlayer::Current()
{
    for (QuestResult& r : results_)
        if (r.quest == questIndex_ + 1)
            return &r;
    return nullptr;
}

void StoryPlayer::Stop(const std::string& why)
{
    stopped_ = true;
    stopReason_ = why + " (frame " + std::to_string(frame_) + "; " + Describe() + ")";
    // A quest broken off still gets its line, with the frames up to now. A cleared one was
    // reported by Track already.
    if (QuestResult* r = Current(); r && !r->cleared) {
        r->frames = frame_ - questStart_;
        Report(*r);
    }
}

void StoryPlayer::Report(const QuestResult& result) const
{
    std::fprintf(options_.report, "%s\n", result.Line().c_str());
    std::fflush(options_.report);
}

void StoryPlayer::Track()
{
    const ProgressRecord& record = GetProgressRecord();
    const cFieldScene* field = Field();
    const int chosen = record.data.questIndex;
    if (field && field->inQuest != 0 && chosen >= 0 && chosen < kQuestsInUse) {
        const int plays = record.data.quests[chosen].playCount;
        // A quest cleared before is not tracked again. Another attempt at the same quest leaves
        // questStart_ alone, so its frames and its limit cover all attempts together.
        if (questIndex_ != chosen && record.data.quests[chosen].clearCount == 0) {
            questIndex_ = chosen;
            questStart_ = frame_;
            // A quest taken up again after another keeps its first result, with the level and
            // equipment of its first entry.
            if (!Current()) {
                QuestResult entered;
                entered.quest = chosen + 1;
                entered.levelOnEntry = record.status.levelIndex + 1;
                std::copy(std::begin(record.data.equipmentLevels), std::end(record.data.equipmentLevels),
                    std::begin(entered.equipment));
                results_.push_back(entered);
            }
        }
        if (QuestResult* r = Current()) {
            r->attempts = std::max(r->attempts, plays);
            // Without the check a maximum of 0 would lead to a division by zero.
            if (record.status.maxHp > 0)
                r->lowestHpShare = std::min(r->lowestHpShare,
                    static_cast<float>(record.status.hp) / static_cast<float>(record.status.maxHp));
        }
    }
    // Stands outside the field check, so a clear is noticed in whatever scene the record changes.
    if (QuestResult* r = Current()) {
        if (record.data.quests[questIndex_].clearCount > 0) {
            r->cleared = true;
            r->frames = frame_ - questStart_;
            Report(*r);
            // Closes the quest and opens all errands again, since HP, gold and the board may have
            // changed. The town's frame limit counts from here.
            questIndex_ = -1;
            townSince_ = frame_;
            errand_ = Errand::None;
            std::fill(std::begin(errandsDone_), std::end(errandsDone_), false);
            return;
        }
        if (frame_ - questStart_ > options_.questFrames)
            Stop("quest " + std::to_string(r->quest) + " not cleared within "
                + std::to_string(options_.questFrames) + " frames");
        else if (field && field->state == kSceneRetryQuestion && r->attempts >= options_.maxAttempts)
            Stop("quest " + std::to_string(r->quest) + " not cleared in "
                + std::to_string(options_.maxAttempts) + " attempts");
        return;
    }
    if (frame_ - townSince_ > options_.townFrames)
        Stop("no quest started within " + std::to_string(options_.townFrames) + " frames");
}

Keys StoryPlayer::Decide()
{
    if (cTitleScene* title = Title()) {
        // The title is expected before the field was first seen. Coming back to it later means the
        // game was left, and the run stops.
        if (fieldSeen_) {
            Stop("back on the title");
            return {};
        }
        if (title->state != 3)
            return {};
        if (title->menuState == 0)
            return Tap(kKeyZ, previous_);
        // A menu open on the title takes the keys before the title itself does, so it is answered
        // first, with its last entry.
        if (const cSelectMenu* menu = OpenMenu(); menu && MenuTakesKeys(*menu))
            return picker_.Next(
                *menu, [menu] { return menu->count - 1; }, previous_); // no, do not quit
        return TitleKeys(cTitleScene::kNewGame, previous_);
    }
    const cFieldScene* field = Field();
    if (!field)
        return {};
    fieldSeen_ = true;
    if (field->inQuest != 0)
        return fighter_.Next(previous_);
    return InTown();
}

// The order of the checks matters: whatever is open on the screen gets its keys first, and walking
// comes last, when the scene is idle, input is free and no script runs.
Keys StoryPlayer::InTown()
{
    const cFieldScene* field = Field();
    // An errand counts as done once its talk has begun, whatever comes of it. Otherwise a talk
    // that changes nothing would be sought again and again.
    if (errand_ != Errand::None && ScriptName(1) == TalkOf(errand_))
        errandsDone_[static_cast<int>(errand_)] = true;
    if (const cSelectMenu* menu = OpenMenu(); menu && MenuTakesKeys(*menu))
        return OnMenu(*menu);
    if (MessageWaitsForZ())
        return Tap(kKeyZ, previous_);
    if (SaveScreen())
        return OnSaveScreen();
    slotWritten_ = false;
    // Taken anew in the frames before the save screen opens, so OnSaveScreen has the slot's stamp
    // from before the save to compare with.
    slotStamp_ = SlotStamp(1 + saves_ % kSlotsUsed);
    if (BoardBrowsing()) {
        const int quest = NextQuest();
        return quest >= 0 ? BoardKeys(quest, previous_) : Tap(kKeyX, previous_);
    }
    if (field->state != kSceneIdle || field->inputLocked || Script(1) || !field->player)
        return {};
    // Reached just when the player stands free in town, so the end is not declared during the last
    // quest's closing scenes.
    if (AllCleared()) {
        reachedEnd_ = true;
        return {};
    }
    errand_ = NextErrand();
    if (errand_ == Errand::None) {
        // Everything was seen and still no quest started: go round once more.
        std::fill(std::begin(errandsDone_), std::end(errandsDone_), false);
        return {};
    }
    const cChara* villager = CharaWithTalkScript(TalkOf(errand_));
    if (!villager) {
        // A villager who is not there would block the round, so the errand is struck off and the
        // next frame picks another.
        errandsDone_[static_cast<int>(errand_)] = true;
        return {};
    }
    if (CharaInFront() == villager)
        return Tap(kKeyZ, previous_);
    return walker_.Toward(villager->position);
}

Keys StoryPlayer::OnMenu(const cSelectMenu& menu)
{
    return picker_.Next(
        menu, [this, &menu] { return MenuEntry(menu); }, previous_);
}

int StoryPlayer::MenuEntry(const cSelectMenu& menu) const
{
    const std::string talk = ScriptName(1);
    // The entry count tells the shop's main menu from others its script opens; those fall through
    // to the first entry.
    if (talk == "town/shop" && menu.count == kShopMenuEntries) {
        const int kind = EquipmentToTrain(GetProgressRecord());
        return kind >= 0 ? kind : kShopLeave;
    }
    const cQuestSelect* board = Board();
    if (talk == "town/board" && !(board && board->questionMenu == &menu)) {
        // Talking to the guild master on the board errand marks it done, so NextErrand may give
        // None here although the board is wanted; both lead to it. With HP to heal, for instance,
        // the answer is "not now".
        const Errand next = NextErrand();
        return next == Errand::Board || next == Errand::None ? kBoardAgain : kBoardNotNow;
    }
    // Yes to the rest: the priest's healing, the question whether to go, to save, to overwrite.
    return 0;
}

Keys StoryPlayer::OnSaveScreen()
{
    if (!SaveScreenBrowsing())
        return {};
    // With four saves made, 1 + 4 % 3 gives slot 2.
    const int slot = 1 + saves_ % kSlotsUsed;
    // A changed stamp shows that the save was written. Counting it moves the slot on, and
    // slotWritten_ then keeps the next slot's stamp from being compared with the old one while X
    // closes the screen.
    if (!slotWritten_ && SlotStamp(slot) != slotStamp_) {
        slotWritten_ = true;
        ++saves_;
        savedAfter_ = QuestsCleared();
    }
    return slotWritten_ ? Tap(kKeyX, previous_) : SaveScreenKeys(slot, previous_);
}

StoryPlayer::Errand StoryPlayer::NextErrand() const
{
    const ProgressRecord& record = GetProgressRecord();
    const PlayerStatus& status = record.status;
    // The errands stand in order of need. The board comes last because it starts a quest, and
    // healing, buying and saving should be over by then.
    const auto open = [this](Errand e) { return !errandsDone_[static_cast<int>(e)]; };
    if (open(Errand::Heal) && (status.hp < status.maxHp || status.sp < status.maxSp))
        return Errand::Heal;
    if (open(Errand::Shop) && EquipmentToTrain(record) >= 0)
        return Errand::Shop;
    if (open(Errand::Gift) && FindFreeFlagA(record, 0) >= 0)
        return Errand::Gift;
    // With saveEvery at 2 and the last save after 3 quests, the next is due at 5.
    if (open(Errand::Save) && QuestsCleared() - savedAfter_ >= options_.saveEvery)
        return Errand::Save;
    if (open(Errand::Board) && NextQuest() >= 0)
        return Errand::Board;
    return Errand::None;
}

const char* StoryPlayer::TalkOf(Errand errand) const
{
    switch (errand) {
    case Errand::Heal:
        return "town/heal";
    case Errand::Shop:
        return "town/shop";
    case Errand::Gift:
        return "town/martha";
    case Errand::Save:
        return "town/save";
    case Errand::Board:
        return "town/board";
    case Errand::None:
        break;
    }
    return "";
}

int StoryPlayer::FirstUnclearedQuest() const
{
    const ProgressRecord& record = GetProgressRecord();
    // Bound by the quests asked for and by those in use, whichever is fewer.
    for (int quest = 0; quest < options_.lastQuest && quest < kQuestsInUse; ++quest)
        if (record.data.quests[quest].clearCount == 0)
            return quest;
    return -1;
}

int StoryPlayer::NextQuest() const
{
    const int quest = FirstUnclearedQuest();
    // A locked quest is not skipped for a later one: the answer is -1 until it is unlocked, which
    // keeps the quests in order.
    return quest >= 0 && GetProgressRecord().data.quests[quest].unlocked ? quest : -1;
}

bool StoryPlayer::AllCleared() const
{
    // Asks for the first uncleared quest, not the next one, as a quest still locked must not count
    // as the end.
    return FirstUnclearedQuest() < 0;
}

std::string StoryPlayer::Summary() const
{
    long frames = 0;
    int attempts = 0, mostAttempts = 0, cleared = 0;
    std::string belowHalf;
    int belowHalfCount = 0;
    for (const QuestResult& r : results_) {
        frames += r.frames;
        attempts += r.attempts;
        mostAttempts = std::max(mostAttempts, r.attempts);
        cleared += r.cleared;
        if (PerMille(r.lowestHpShare) < kHalfPerMille) {
            // The space goes in front from the second number on, giving "4 9 12".
            belowHalf += (belowHalfCount++ ? " " : "") + std::to_string(r.quest);
        }
    }
    const ProgressRecord& record = GetProgressRecord();
    std::ostringstream out;
    out << "story: seed " << options_.seed << ", " << cleared << " of " << options_.lastQuest
        << " quests cleared, " << frame_ << " frames (" << frames << " in quests), " << attempts
        << " attempts (at most " << mostAttempts << " for one), HP below half in " << belowHalfCount
        << " quests (" << belowHalf << "), level " << record.status.levelIndex + 1 << ", equipment "
        << record.data.equipmentLevels[0] << "/" << record.data.equipmentLevels[1] << "/"
        << record.data.equipmentLevels[2] << ", gold " << record.status.gold << ", saves " << saves_ << "\n"
        << (reachedEnd_ ? "story: the end is reached" : "story: stopped: " + stopReason_);
    return out.str();
}

} // namespace e2e
