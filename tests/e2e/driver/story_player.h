#pragma once

#include "key_policies.h"
#include "platform/input/key_source.h"
#include "play_channel.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class cChara;
class cSelectMenu;
struct ProgressRecord;

// The story played through as one player would play it, for the story run (scripts/story-run)
// and its short form in the tests: a new game, the opening, then in town the priest when HP or
// SP is down, the smith when the gold pays for the next step of an equipment level, the
// innkeeper when she has a gift, the record keeper after every few quests, and the guild
// master's board for the next quest it offers; each quest is fought (Fighter) until it is
// cleared, a lost one retried. The run ends (Escape) once the last quest asked for is cleared
// and the town is reached again, or when a quest is not cleared within its attempts or
// frames, or the town holds the player too long. Its randomness is the game's own, seeded in
// the first frame.
namespace e2e {

struct StoryOptions {
    std::uint32_t seed = 1;
    int lastQuest = 40; // quests 1 to lastQuest, in the board's order
    int maxAttempts = 3; // a quest not cleared in this many plays ends the run
    long questFrames = 120000; // a quest, all its plays, that takes longer ends the run
    long townFrames = 30000; // so does a stay in town (or the opening) that takes longer
    int saveEvery = 5; // the record keeper after every this many quests cleared
    std::FILE* report = stdout; // a line per quest and the summary
};

// One quest of the run.
struct QuestResult {
    int quest = 0; // 1 to 40
    int levelOnEntry = 0; // the level (1 to 99) when it was first chosen
    std::int32_t equipment[3] = {}; // the equipment levels then (skill, speed, critical)
    int attempts = 0; // plays, the first and every retry
    long frames = 0; // from its first choice to its clear, or to the end of the run
    float lowestHpShare = 1.0f; // of the maximum HP, over every play
    bool cleared = false;

    std::string Line() const;
};

class StoryPlayer : public plat::input::KeySource {
public:
    StoryPlayer(const StoryOptions& options, PlayChannel* channel)
        : options_(options)
        , channel_(channel)
    {
    }

    void NextFrame(Keys& out) override;

    // Every quest asked for was cleared and the town reached after the last.
    bool ReachedTheEnd() const { return reachedEnd_; }
    const std::vector<QuestResult>& Results() const { return results_; }
    // Levels, attempts, frames and the quests whose HP fell below half; why the run stopped
    // when it did not reach the end.
    std::string Summary() const;

private:
    // What the player goes to see in town.
    enum class Errand { None, Heal, Shop, Gift, Save, Board };

    void Track();
    // Ends the run; a quest under way is reported as not cleared.
    void Stop(const std::string& why);
    // The quest's line, as it is cleared or the run stops in it.
    void Report(const QuestResult& result) const;
    Keys Decide();
    Keys InTown();
    Keys OnMenu(const cSelectMenu& menu);
    Keys OnSaveScreen();
    int MenuEntry(const cSelectMenu& menu) const;
    // The errand to run next, None when the town has nothing more to give.
    Errand NextErrand() const;
    const char* TalkOf(Errand errand) const;
    // The quest (0 to 39) the board offers next, -1 when every one asked for is cleared or
    // the next is not unlocked.
    int NextQuest() const;
    // The first quest (0 to 39) asked for that is not cleared, -1 when every one is.
    int FirstUnclearedQuest() const;
    bool AllCleared() const;
    QuestResult* Current();

    StoryOptions options_;
    PlayChannel* channel_;
    long frame_ = 0;
    Keys previous_ {};
    std::vector<QuestResult> results_;
    int questIndex_ = -1; // of the quest under way, -1 in town
    long questStart_ = 0;
    long townSince_ = 0;
    bool reachedEnd_ = false;
    bool stopped_ = false;
    std::string stopReason_;

    Errand errand_ = Errand::None;
    bool errandsDone_[6] = {}; // by Errand, since the last quest
    bool fieldSeen_ = false; // the game scene has begun
    int savedAfter_ = 0; // the quests cleared at the last save
    int saves_ = 0;
    bool slotWritten_ = false; // the save screen has saved since it opened
    std::string slotStamp_; // of the slot to save into, before the screen opened
    MenuPicker picker_;
    Walker walker_;
    Fighter fighter_;
};

// The equipment (0 skill, 1 speed, 2 critical) whose next step the record's gold pays for, in
// the order the story player trains them; -1 for none.
int EquipmentToTrain(const ProgressRecord& record);

} // namespace e2e
