#pragma once

#include "game_view.h"
#include "key_policies.h"
#include "platform/input/key_source.h"
#include "play_channel.h"
#include "town_teller.h"

#include <cstdint>
#include <string>

class cChara;
class cSelectMenu;

// Seeded random play over the whole game, for the soak: on the title a new game or the load
// of a saved slot (the quit question is always answered no), in town walks and talks with
// random villagers, random quests on the board, saves into random slots, fights in quests
// (or none, so that quests fail), random answers to every menu, and now and then a random key.
// Its randomness comes from the game's generator, seeded in the first frame, so a seed plays
// the same way as far as the game itself does. The channel is shared with a watcher in
// another process: each frame is counted into it, and once the watcher sets its stop flag
// the player holds Escape, which ends the program. It also tells the watcher what the soak's
// memory judgement needs (town_teller.h).
namespace e2e {

// What a session went through.
struct PlayCounts {
    long newGames = 0;
    long loads = 0;
    long talks = 0;
    long boards = 0;
    long questsStarted = 0;
    long questsCleared = 0;
    long questsFailed = 0;
    long saves = 0;
    long stalls = 0; // times the play stood in one place for kStallFrames

    std::string Text() const;
};

class RandomPlayer : public plat::input::KeySource {
public:
    // Every this many frames a line of where the game stands goes to stderr.
    static constexpr long kReportFrames = 100000;
    // The play stalls when its whereabouts have not changed for this many frames: it is
    // reported on stderr, and the player backs out with X now and then until they change.
    static constexpr long kStallFrames = 60000;

    RandomPlayer(std::uint32_t seed, PlayChannel& channel)
        : seed_(seed)
        , channel_(channel)
    {
    }

    void NextFrame(Keys& out) override;

    const PlayCounts& Counts() const { return counts_; }

private:
    // What the player is doing in the field, for a number of frames.
    enum class Intent { None, Walk, Talk, Fight, Stand };

    Keys Decide();
    Keys OnTitle();
    Keys OnMenu(const cSelectMenu& menu);
    Keys InField();
    void ChooseIntent(bool inQuest);
    void Count();
    // 0 to n - 1.
    int Roll(int n);
    bool Chance(int percent) { return Roll(100) < percent; }

    std::uint32_t seed_;
    PlayChannel& channel_;
    long frame_ = 0;
    Keys previous_ {};
    PlayCounts counts_;

    int titleEntry_ = -1; // the entry chosen on the title, -1 before
    MenuPicker picker_;
    int boardQuest_ = -1; // the quest chosen on the open board
    int slot_ = -1; // the slot chosen on the open save screen
    Intent intent_ = Intent::None;
    bool intentInQuest_ = false;
    int intentFrames_ = 0;
    float heading_ = 0.0f;
    const cChara* partner_ = nullptr; // compared with the field's characters before use
    Walker walker_;
    Fighter fighter_;

    TownTeller townTeller_;
    std::string whereabouts_;
    long framesInPlace_ = 0;

    // What Count compares with.
    int lastFlowState_ = -1;
    bool lastBoard_ = false;
    long lastPlays_ = 0;
    long lastClears_ = 0;
    std::string lastSlotTimes_;
    bool lastLoaded_ = false;
};

} // namespace e2e
