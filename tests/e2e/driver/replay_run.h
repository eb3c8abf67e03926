#pragma once

#include "key_policies.h"
#include "platform/input/key_source.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A whole-game run's input: steps of key presses that wait on the game's own state, never
// on fixed frame counts. The run is the keyboard's key source (plat::input::SetKeySource),
// so its steps are taken one frame at a time as the program's frame loop reads the keyboard.
// A step that has not ended within its frame limit fails the run: the reason and where the
// game stands go to stderr and the process ends with kRunFailedExit. With a play channel, each
// frame is counted into it with the step and where the game stands, for a watcher to tell a
// hang by.
namespace e2e {

class PlayChannel;

// A named test of the game's state.
struct Condition {
    std::string what;
    std::function<bool()> holds;
};

Condition operator&&(const Condition& a, const Condition& b);

inline constexpr int kRunFailedExit = 3;
inline constexpr int kDefaultStepFrames = 3000;
// Once every step has ended, the program must end within this many frames.
inline constexpr int kFramesAfterLastStep = 600;

// What a step sees in a frame: how many frames it has run, and the keys of the frame before.
struct StepFrame {
    int frame;
    const Keys& previous;
};

class ReplayRun : public plat::input::KeySource {
public:
    // The game's random generator is seeded with `seed` in the first frame, after start-up
    // seeded it from the clock, so that a run plays the same way each time.
    explicit ReplayRun(std::uint32_t seed = 1)
        : seed_(seed)
    {
    }

    // The channel each frame is told to; none by default.
    void TellTo(PlayChannel* channel) { channel_ = channel; }

    // The keys down for one frame, then up for one.
    ReplayRun& Press(int key);
    // No keys until the condition holds.
    ReplayRun& WaitUntil(Condition until, int limit = kDefaultStepFrames);
    // Until the condition holds, Z for every message that waits for it and for every menu
    // (the first entry).
    ReplayRun& AnswerUntil(Condition until, int limit = kDefaultStepFrames);
    // The same, but X for every menu (a cancel: the last entry).
    ReplayRun& DeclineUntil(Condition until, int limit = kDefaultStepFrames);
    // Entry `entry` of the menu that takes the keys next: the first key shows the cursor,
    // Down moves it, Z takes it. Ends once the menu has taken the choice.
    ReplayRun& Choose(int entry, int limit = kDefaultStepFrames);
    // Walks up to the character until it is the one the player would talk to.
    ReplayRun& WalkTo(std::string who, std::function<const cChara*()> find, int limit = kDefaultStepFrames);
    // Until the condition holds: walks at the nearest monster and swings at it once in reach;
    // Z for messages on the way.
    ReplayRun& FightUntil(Condition until, int limit = kDefaultStepFrames);
    // Runs the action in the frame the step is reached; takes no frame.
    ReplayRun& Do(std::string what, std::function<void()> action);
    // A step of its own: the keys of each frame until it is done (asked before each frame).
    ReplayRun& Step(std::string what, std::function<Keys(const StepFrame&)> keys,
        std::function<bool(const StepFrame&)> done, int limit);

    void NextFrame(Keys& out) override;

    // After the program has ended: whether every step ran, the last one (which ends the
    // program) at least begun; otherwise the step it stood in goes to stderr.
    bool Finished() const;

private:
    struct StepRecord {
        std::string what;
        std::function<Keys(const StepFrame&)> keys;
        std::function<bool(const StepFrame&)> done;
        int limit;
    };

    [[noreturn]] void Fail(const std::string& reason) const;
    // The frame's count and line to the channel, before the step's keys are asked for.
    void Tell() const;

    std::uint32_t seed_;
    PlayChannel* channel_ = nullptr;
    std::vector<StepRecord> steps_;
    std::size_t step_ = 0;
    int frameInStep_ = 0;
    long frames_ = 0;
    int framesSinceLastStep_ = 0;
    Keys previous_ {};
};

} // namespace e2e
