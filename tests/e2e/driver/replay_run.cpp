/*
 * Plays a scripted list of steps as the program's keyboard. The builder methods turn each kind of
 * step into a pair of functions, one giving the keys and one telling whether the step is over, and
 * append it through Step. NextFrame then walks the list as the program asks for keys, testing the
 * current step before it takes keys from it. The keys given last are remembered, because the key
 * policies decide from them what to press next. A step over its limit ends the process from inside
 * NextFrame.
 */
#include "replay_run.h"

#include "game_view.h"
#include "platform/os/crt_random.h"
#include "play_channel.h"
#include "world/chara.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace e2e {

Condition operator&&(const Condition& a, const Condition& b)
{
    // Both conditions are captured by value, so the result outlives its operands. The second is
    // not asked while the first is false.
    return { a.what + " and " + b.what, [a, b] { return a.holds() && b.holds(); } };
}

ReplayRun& ReplayRun::Step(std::string what, std::function<Keys(const StepFrame&)> keys,
    std::function<bool(const StepFrame&)> done, int limit)
{
    steps_.push_back({ std::move(what), std::move(keys), std::move(done), limit });
    return *this;
}

ReplayRun& ReplayRun::Press(int key)
{
    // Frame 0 holds the key and frame 1 releases it. At 2 the step is done and passes the frame on
    // to the next step, before the limit of 2 is looked at.
    return Step(
        "press key " + std::to_string(key),
        [key](const StepFrame& f) { return f.frame == 0 ? KeysOf({ key }) : Keys {}; },
        [](const StepFrame& f) { return f.frame >= 2; }, 2);
}

ReplayRun& ReplayRun::WaitUntil(Condition until, int limit)
{
    return Step(
        "wait until " + until.what, [](const StepFrame&) { return Keys {}; },
        [until](const StepFrame&) { return until.holds(); }, limit);
}

ReplayRun& ReplayRun::AnswerUntil(Condition until, int limit)
{
    return Step(
        "answer with Z until " + until.what, [](const StepFrame& f) { return AnswerKeys(f.previous); },
        [until](const StepFrame&) { return until.holds(); }, limit);
}

ReplayRun& ReplayRun::DeclineUntil(Condition until, int limit)
{
    return Step(
        "answer with Z and decline menus until " + until.what,
        [](const StepFrame& f) { return AnswerKeys(f.previous, true); },
        [until](const StepFrame&) { return until.holds(); }, limit);
}

ReplayRun& ReplayRun::Choose(int entry, int limit)
{
    // Shared because the two functions must see the same chooser: one feeds it keys, the other
    // asks whether the choice was taken.
    auto chooser = std::make_shared<MenuChooser>(entry);
    return Step(
        "choose entry " + std::to_string(entry) + " of the next menu",
        [chooser](const StepFrame& f) { return chooser->Next(f.previous); },
        [chooser](const StepFrame&) { return chooser->Chosen(); }, limit);
}

ReplayRun& ReplayRun::WalkTo(std::string who, std::function<const cChara*()> find, int limit)
{
    auto walker = std::make_shared<Walker>();
    return Step(
        "walk up to " + who,
        [walker, find](const StepFrame&) {
            const cChara* chara = find();
            // The character is looked up anew each frame. While it is not found no keys are
            // pressed, and the step goes on until its limit.
            return chara ? walker->Toward(chara->position) : Keys {};
        },
        [find](const StepFrame&) {
            const cChara* chara = find();
            return chara && CharaInFront() == chara;
        },
        limit);
}

ReplayRun& ReplayRun::FightUntil(Condition until, int limit)
{
    auto fighter = std::make_shared<Fighter>();
    return Step(
        "fight until " + until.what, [fighter](const StepFrame& f) { return fighter->Next(f.previous); },
        [until](const StepFrame&) { return until.holds(); }, limit);
}

ReplayRun& ReplayRun::Do(std::string what, std::function<void()> action)
{
    return Step(
        std::move(what), [](const StepFrame&) { return Keys {}; },
        [action](const StepFrame&) {
            // The action sits in the done test, which returns true at once, so it runs a single
            // time and the next step gets the same frame.
            action();
            return true;
        },
        1);
}

void ReplayRun::NextFrame(Keys& out)
{
    if (frames_++ == 0)
        plat::CrtSrand(seed_);
    out = {};
    // Ended steps are skipped within one frame. The loop leaves when a step gives keys or when
    // none is left.
    while (step_ < steps_.size()) {
        const StepRecord& s = steps_[step_];
        const StepFrame frame { frameInStep_, previous_ };
        if (s.done(frame)) {
            ++step_;
            frameInStep_ = 0;
            continue;
        }
        // Tested after done, so a step with limit 2 may still end when its count stands at 2.
        if (frameInStep_ >= s.limit)
            Fail("step " + std::to_string(step_ + 1) + " (" + s.what + ") did not end within "
                + std::to_string(s.limit) + " frames");
        Tell();
        out = s.keys(frame);
        ++frameInStep_;
        previous_ = out;
        return;
    }
    // Frames 1 to 600 after the last step pass without keys; the 601st fails the run.
    if (++framesSinceLastStep_ > kFramesAfterLastStep)
        Fail("the program did not end within " + std::to_string(kFramesAfterLastStep)
            + " frames after the last step");
    Tell();
    previous_ = out;
}

void ReplayRun::Tell() const
{
    if (!channel_)
        return;
    std::string where = "after the last step";
    if (step_ < steps_.size())
        where = "step " + std::to_string(step_ + 1) + " (" + steps_[step_].what + "), frame "
            + std::to_string(frameInStep_ + 1) + " of the step";
    channel_->CountFrame(
        frames_, "whole-game run, frame " + std::to_string(frames_) + ": " + where + "; " + Describe());
}

// A last step that ends the program is never asked again whether it is done, so step_ still points
// at it. Having given keys for one frame is enough.
bool ReplayRun::Finished() const
{
    // The last step is the one that ends the program.
    if (step_ >= steps_.size() || (step_ + 1 == steps_.size() && frameInStep_ > 0))
        return true;
    std::fprintf(stderr, "whole-game run: the program ended in step %zu (%s) at frame %ld; %s\n", step_ + 1,
        steps_[step_].what.c_str(), frames_, Describe().c_str());
    return false;
}

void ReplayRun::Fail(const std::string& reason) const
{
    std::fprintf(
        stderr, "whole-game run: %s, at frame %ld; %s\n", reason.c_str(), frames_, Describe().c_str());
    std::fflush(stderr);
    // Leaves without running exit handlers or static destructors, as the game is still in the
    // middle of a frame.
    _exit(kRunFailedExit);
}

} // namespace e2e
