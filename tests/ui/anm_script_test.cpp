/*
 * Checks the interpreter of frame-timed animation scripts on two levels. A recording object
 * replaces the property operations, so the interpreter tests compare exact call sequences; a
 * sprite fixture then runs scripts on a cObj2D and reads the resulting alpha, position and slot
 * state. A command holds an operation, the frame at which it is due, a length in frames and a
 * value. The first UpdateAnimation after SetScript handles frame 0, so until a loop rewinds the
 * counter update n handles frame n - 1. Within one update the due commands run before the tweens
 * step.
 */
#include "ui/anm_scripts.h"
#include "ui/obj2d.h"
#include "ui_fixture.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Call = std::pair<std::string, float>;

// A property object that records every operation the interpreter calls.
class Recorder : public cObjAnm {
public:
    // These overrides only log and do not forward to cObjAnm, so the expected lists show what the
    // interpreter asked for, not a resulting position or alpha.
    void Reserved0(float v) override { calls.push_back({ "Reserved0", v }); }
    void SetX(float v) override { calls.push_back({ "SetX", v }); }
    void SetY(float v) override { calls.push_back({ "SetY", v }); }
    void SetVisible(float v) override { calls.push_back({ "SetVisible", v }); }
    void SetAlpha(float v) override { calls.push_back({ "SetAlpha", v }); }
    void AddX(float v) override { calls.push_back({ "AddX", v }); }
    void AddRotation(float v) override { calls.push_back({ "AddRotation", v }); }
    void AddAlpha(float v) override { calls.push_back({ "AddAlpha", v }); }
    void Reserved25(float v) override { calls.push_back({ "Reserved25", v }); }
    void Reserved22(float v) override { calls.push_back({ "Reserved22", v }); }
    void AddAlphaRef(float v) override { calls.push_back({ "AddAlphaRef", v }); }

    // Returns a copy of the whole log. Nothing is cleared here, so calls from an earlier script
    // stay in it unless the test empties the log first.
    std::vector<Call> Run(const AnmCommand* script, int updates)
    {
        SetScript(script);
        for (int i = 0; i < updates; ++i)
            UpdateAnimation();
        return calls;
    }

    std::vector<Call> calls;
};

TEST(AnmScript, AStopAtFrameZeroEndsAfterOneUpdateAndChangesNothing)
{
    const AnmCommand script[] = { { kAnmStop, 0, 0, 0 } };
    Recorder r;
    r.SetScript(script);
    // SetScript runs no command itself: the object counts as animating until an update reaches the
    // stop.
    EXPECT_TRUE(r.IsAnimating());
    r.UpdateAnimation();
    EXPECT_FALSE(r.IsAnimating());
    EXPECT_TRUE(r.calls.empty());
}

TEST(AnmScript, CommandsOfOneFrameRunInOrderBeforeTheFirstTweenStep)
{
    // The tween spreads its value over its length, 4 / 2 = 2 per step. Although it is listed
    // first, its first step comes after SetAlpha and SetX of frame 0. Its second step follows the
    // SetX of frame 1, and the fourth update reaches the stop.
    const AnmCommand script[] = {
        { kAnmTweenAlpha, 0, 2, 4 },
        { kAnmSetAlpha, 0, 0, 10 },
        { kAnmSetX, 0, 0, 5 },
        { kAnmSetX, 1, 0, 6 },
        { kAnmStop, 3, 0, 0 },
    };
    Recorder r;
    EXPECT_EQ(r.Run(script, 4),
        (std::vector<Call> {
            { "SetAlpha", 10 }, { "SetX", 5 }, { "AddAlpha", 2 }, { "SetX", 6 }, { "AddAlpha", 2 } }));
    EXPECT_FALSE(r.IsAnimating());
}

TEST(AnmScript, OpsWithoutMeaningAreSkippedAndReservedOpsCallTheirSlots)
{
    // An unknown number is passed over and the next command of the same frame still runs. The
    // reserved stop behaves differently: it passes its value 9 to Reserved0 and ends the script,
    // so the SetX that shares its frame does not run.
    const AnmCommand script[] = {
        { 8, 0, 0, 1 },
        { 9, 0, 0, 1 },
        { 22, 0, 0, 1 },
        { 23, 0, 0, 1 },
        { 99, 0, 0, 1 },
        { -4, 0, 0, 1 },
        { kAnmReserved25, 0, 0, 7 },
        { kAnmSetX, 0, 0, 3 },
        { kAnmReservedStop, 1, 0, 9 },
        { kAnmSetX, 1, 0, 4 },
    };
    Recorder r;
    EXPECT_EQ(
        r.Run(script, 3), (std::vector<Call> { { "Reserved25", 7 }, { "SetX", 3 }, { "Reserved0", 9 } }));
    EXPECT_FALSE(r.IsAnimating());
}

TEST(AnmScript, ATweenOfZeroFramesNeverRuns)
{
    // A length of zero or below gives no step at all, not even one jump by the full value. Six
    // updates are needed to get past every command, since the stop is due at frame 5.
    const AnmCommand script[]
        = { { kAnmTweenX, 0, 0, 50 }, { kAnmTweenAlphaRef, 0, -3, 50 }, { kAnmStop, 5, 0, 0 } };
    Recorder r;
    EXPECT_TRUE(r.Run(script, 6).empty());
}

TEST(AnmScript, AccelerationChangesTheDeltaOfItsChannelAfterEachStep)
{
    // An acceleration is divided by its own length and added to the channel's delta after a step.
    // For x the delta starts at 3 / 3 = 1 and grows by 3 / 3 = 1, giving 1, 2, 3. Rotation starts
    // at 10 / 2 = 5 and changes once by -2, giving 5, 3. Within an update x steps before rotation,
    // and rotation before the reserved channel.
    const AnmCommand script[] = {
        { kAnmTweenX, 0, 3, 3 },
        { kAnmAccelX, 0, 3, 3 },
        { kAnmTweenRotation, 0, 2, 10 },
        { kAnmAccelRotation, 0, 1, -2 },
        { kAnmTweenReserved22, 0, 1, 6 },
        { kAnmStop, 9, 0, 0 },
    };
    Recorder r;
    EXPECT_EQ(r.Run(script, 5),
        (std::vector<Call> { { "AddX", 1 }, { "AddRotation", 5 }, { "Reserved22", 6 }, { "AddX", 2 },
            { "AddRotation", 3 }, { "AddX", 3 } }));
}

TEST(AnmScript, StartingAChannelAgainReplacesItsRun)
{
    // The first run adds 8 / 4 = 2 once. At frame 1 the second command takes over the channel, so
    // the remaining three steps of 2 are dropped instead of being summed with -1.
    const AnmCommand script[]
        = { { kAnmTweenAlphaRef, 0, 4, 8 }, { kAnmTweenAlphaRef, 1, 1, -1 }, { kAnmStop, 9, 0, 0 } };
    Recorder r;
    EXPECT_EQ(r.Run(script, 4), (std::vector<Call> { { "AddAlphaRef", 2 }, { "AddAlphaRef", -1 } }));
}

TEST(AnmScript, ALoopReRunsTheFrameZeroCommandsInTheSameUpdate)
{
    const AnmCommand script[]
        = { { kAnmSetAlpha, 0, 0, 1 }, { kAnmSetAlpha, 1, 0, 2 }, { kAnmLoop, 2, 0, 0 } };
    Recorder r;
    EXPECT_EQ(r.Run(script, 5),
        (std::vector<Call> {
            { "SetAlpha", 1 }, { "SetAlpha", 2 }, { "SetAlpha", 1 }, { "SetAlpha", 2 }, { "SetAlpha", 1 } }));
    // The fifth update met the loop, went back to frame 0, ran its command and advanced the
    // counter to 1. A loop therefore costs no update of its own, and this script repeats every two
    // updates.
    EXPECT_EQ(r.frameCounter, 1);
}

TEST(AnmScript, ALoopAtFrameZeroRepeatsOncePerUpdateInsteadOfHanging)
{
    const AnmCommand script[] = { { kAnmSetX, 0, 0, 1 }, { kAnmLoop, 0, 0, 0 } };
    Recorder r;
    const std::vector<Call> calls = r.Run(script, 3);
    // Each update runs SetX, meets the loop, and runs SetX once more before it gives up until the
    // next update: 3 * 2 = 6 calls.
    EXPECT_EQ(calls.size(), 6u);
    EXPECT_TRUE(r.IsAnimating());
    r.calls.clear();
    r.UpdateAnimation();
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST(AnmScript, ACommandBehindTheCounterIsNeverReachedButTweensFinish)
{
    // The counter is already 2 when the cursor arrives at the command for frame 1, and it only
    // grows. The cursor waits there, so the stop behind it is not reached either and the object
    // still counts as animating, while the tween completes its two steps.
    const AnmCommand script[] = { { kAnmTweenX, 2, 2, 4 }, { kAnmSetX, 1, 0, 9 }, { kAnmStop, 5, 0, 0 } };
    Recorder r;
    EXPECT_EQ(r.Run(script, 8), (std::vector<Call> { { "AddX", 2 }, { "AddX", 2 } }));
    EXPECT_TRUE(r.IsAnimating());
}

TEST(AnmScript, AClearedCursorFreezesTheTweens)
{
    const AnmCommand script[] = { { kAnmTweenX, 0, 10, 10 }, { kAnmStop, 20, 0, 0 } };
    Recorder r;
    r.Run(script, 2);
    // Two of the ten tween steps have run. Without a cursor the update leaves the channels alone
    // too, so the count stays at 2.
    r.cursor = nullptr;
    r.UpdateAnimation();
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST(AnmScript, SetScriptClearsChannelsAndPath)
{
    // Both a path and a tween are in progress when the script is replaced. If either survived
    // SetScript, the idle script's first update would log a call.
    const AnmCommand moving[] = { { kAnmPathTargetX, 0, 0, 10 }, { kAnmPath, 0, 5, 0 },
        { kAnmTweenX, 0, 9, 9 }, { kAnmStop, 50, 0, 0 } };
    const AnmCommand idle[] = { { kAnmStop, 50, 0, 0 } };
    Recorder r;
    r.Run(moving, 1);
    r.calls.clear();
    r.SetScript(idle);
    EXPECT_EQ(r.pathTargetX, 0.0f);
    r.UpdateAnimation();
    EXPECT_TRUE(r.calls.empty());
}

TEST(AnmScript, APathLongerThanTheLimitIsCutAndEndsOnItsTarget)
{
    const AnmCommand script[]
        = { { kAnmPathTargetX, 0, 0, 100 }, { kAnmPath, 0, 5000, 0 }, { kAnmStop, 6000, 0, 0 } };
    Recorder r;
    // The update count must exceed kAnmMaxPathPoints, or the path would still be running when its
    // points are counted.
    r.Run(script, 1200);
    std::vector<float> xs;
    // The script has no SetX command, so each SetX in the log is a point of the path.
    for (const Call& c : r.calls)
        if (c.first == "SetX")
            xs.push_back(c.second);
    ASSERT_EQ(xs.size(), static_cast<size_t>(kAnmMaxPathPoints));
    EXPECT_EQ(xs.front(), 0.0f);
    // The easing is spread over the shortened length. Cutting off the tail of a 5000-frame path
    // would leave the last point short of 100.
    EXPECT_NEAR(xs.back(), 100.0f, 1e-3f);
}

TEST(AnmScript, EverySharedScriptEndsInALoopOrAStopInFrameOrder)
{
    for (int s = 0; s < kSharedAnmScriptCount; ++s) {
        const AnmScriptEntry& e = kSharedAnmScripts[s];
        // Fatal on purpose: the next line indexes count - 1, which needs at least one command.
        ASSERT_GT(e.count, 0) << e.name;
        const int last = e.commands[e.count - 1].op;
        EXPECT_TRUE(last == kAnmLoop || last == kAnmStop || last == kAnmReservedStop) << e.name;
        for (int i = 0; i + 1 < e.count; ++i) {
            // Equal frames are allowed, but a decrease would leave the cursor stuck at the earlier
            // command.
            EXPECT_LE(e.commands[i].frame, e.commands[i + 1].frame) << e.name << " command " << i;
            EXPECT_NE(e.commands[i].op, kAnmLoop) << e.name;
            EXPECT_NE(e.commands[i].op, kAnmStop) << e.name;
        }
        if (last == kAnmLoop) {
            // A loop at frame 0 would run the whole script twice in every update.
            EXPECT_GT(e.commands[e.count - 1].frame, 0) << e.name;
        }
    }
}

// Scripts on a real sprite: the alpha byte after each update.
class AnmSpriteTest : public uitest::UiFixture {
protected:
    std::vector<int> Alphas(const AnmCommand* script, int updates)
    {
        sprite.SetScript(script);
        std::vector<int> out;
        for (int i = 0; i < updates; ++i) {
            sprite.UpdateAnimation();
            out.push_back(sprite.alphaByte);
        }
        return out;
    }

    void SetUp() override
    {
        UiFixture::SetUp();
        // The slot is created only after the base fixture is up. A negative result means failure,
        // and the assertion then ends the test before its body.
        ASSERT_GE(sprite.CreateBlank(16, 16), 0);
    }
    void TearDown() override
    {
        // Released by hand because the member outlives TearDown, by which time the base fixture is
        // gone.
        sprite.Release();
        UiFixture::TearDown();
    }

    cObj2D sprite;
};

// The pulse as whole bytes: down 4 a frame to 135, up 5 a frame, held at 255 until the loop.
std::vector<int> PulseBytes(int down, int up, int updates)
{
    // Models a 60-frame cycle: with 4 and 5, frame 0 gives 251, frame 29 gives 255 - 30 * 4 = 135,
    // and frame 53 is back at 135 + 24 * 5 = 255.
    std::vector<int> out;
    int a = 255;
    for (int i = 0; i < updates; ++i) {
        const int frame = i % 60;
        if (frame == 0)
            a = 255;
        a = frame < 30 ? a - down : std::min(255, a + up);
        out.push_back(a);
    }
    return out;
}

TEST_F(AnmSpriteTest, SharedPulsesAreAsymmetricBecauseAlphaRoundsUp)
{
    const std::vector<int> pulse128 = Alphas(AnmPulse128, 125);
    EXPECT_EQ(pulse128, PulseBytes(4, 5, 125));
    EXPECT_EQ(pulse128[0], 251);
    EXPECT_EQ(pulse128[29], 135);
    EXPECT_EQ(pulse128[53], 255);
    EXPECT_EQ(pulse128[60], 251);
    EXPECT_EQ(Alphas(AnmPulse64, 125), PulseBytes(2, 3, 125));
    EXPECT_EQ(Alphas(AnmPulse64, 30).back(), 195);
    const std::vector<int> slow = Alphas(AnmSlowPulse, 241);
    EXPECT_EQ(slow[0], 254);
    EXPECT_EQ(slow[119], 135);
    EXPECT_EQ(slow[239], 255);
    EXPECT_EQ(slow[240], 254);
}

TEST_F(AnmSpriteTest, BlinkOutEndsHiddenAtAlphaFive)
{
    const std::vector<int> blink = Alphas(AnmBlink, 21);
    EXPECT_EQ(blink[0], 255);
    EXPECT_EQ(blink[5], 128);
    EXPECT_EQ(blink[10], 255);
    EXPECT_EQ(blink[15], 128);
    EXPECT_EQ(blink[20], 255);
    EXPECT_TRUE(sprite.IsAnimating());
    sprite.UpdateAnimation();
    EXPECT_FALSE(sprite.IsAnimating());

    const std::vector<int> out = Alphas(AnmBlinkOut, 37);
    // From here alpha drops by 225 in nine updates, 25 each on average, and stops at 5. The sprite
    // vanishes through its shown flag, not by reaching zero.
    EXPECT_EQ(out[25], 230);
    EXPECT_EQ(out[34], 5);
    EXPECT_EQ(out[36], 5);
    EXPECT_FALSE(sprite.shown);
    EXPECT_EQ(Slot(sprite.spriteSlot).shown, 2);
    EXPECT_FALSE(sprite.IsAnimating());
}

TEST_F(AnmSpriteTest, FadeScriptStepsWholeBytesAndSetsTheEndExactly)
{
    const AnmCommand in[]
        = { { kAnmTweenAlpha, 0, 30, 255 }, { kAnmSetAlpha, 31, 0, 255 }, { kAnmStop, 31, 0, 0 } };
    sprite.SetAlphaByte(0);
    const std::vector<int> up = Alphas(in, 32);
    // The exact step is 255 / 30 = 8.5, rounded up to a whole byte after each addition, so the
    // rise is 9 per update. After 28 updates it is 252, and the next step is capped at 255.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(up[i], 9 * (i + 1)) << "update " << i + 1;
    EXPECT_EQ(up[28], 255);
    EXPECT_EQ(up[31], 255);

    const AnmCommand out[]
        = { { kAnmTweenAlpha, 0, 30, -255 }, { kAnmSetAlpha, 31, 0, 0 }, { kAnmStop, 31, 0, 0 } };
    sprite.SetAlphaByte(255);
    sprite.SetScript(out);
    for (int i = 1; i <= 32; ++i) {
        sprite.UpdateAnimation();
        if (i <= 30) {
            // Rounding up shortens a fall: 255 - 8.5 = 246.5 becomes 247, a step of 8. Thirty
            // steps leave 15, which is why the script needs the final SetAlpha to reach 0.
            EXPECT_EQ(sprite.alphaByte, 255 - 8 * i) << "update " << i;
        }
        EXPECT_EQ(sprite.IsAnimating(), i <= 31) << "update " << i;
    }
    EXPECT_EQ(sprite.alphaByte, 0);
}

TEST_F(AnmSpriteTest, APathEasesOutFromThePresentPositionToItsTarget)
{
    const AnmCommand script[] = { { kAnmPathTargetX, 0, 0, 100 }, { kAnmPathTargetY, 0, 0, 0 },
        { kAnmPath, 0, 30, 0 }, { kAnmStop, 40, 0, 0 } };
    sprite.SetPosition(0, 0);
    sprite.SetScript(script);
    std::vector<float> xs;
    for (int i = 0; i < 31; ++i) {
        sprite.UpdateAnimation();
        xs.push_back(sprite.position[0]);
    }
    EXPECT_EQ(xs[0], 0.0f);
    // Thirty points span 29 intervals and the first is the start itself. The value agrees with a
    // quadratic ease-out: 100 * (1 - (28 / 29)^2) = 6.78.
    EXPECT_NEAR(xs[1], 6.78f, 0.01f);
    EXPECT_NEAR(xs[29], 100.0f, 1e-3f);
    EXPECT_EQ(xs[30], xs[29]);
    // No step may exceed the first; the small tolerance also lets the first step pass against
    // itself.
    for (int i = 1; i < 30; ++i)
        EXPECT_LT(xs[i] - xs[i - 1], xs[1] - xs[0] + 1e-4f) << "point " << i;
    EXPECT_EQ(SlotX(sprite.spriteSlot), xs[30]);
}

TEST_F(AnmSpriteTest, PathStartsFromTheOwnersPositionAtTheCommand)
{
    const AnmCommand script[] = { { kAnmPathTargetX, 0, 0, 50 }, { kAnmPathTargetY, 0, 0, 20 },
        { kAnmPath, 2, 2, 0 }, { kAnmStop, 10, 0, 0 } };
    sprite.SetPosition(10, 30);
    sprite.SetScript(script);
    sprite.UpdateAnimation();
    // Moved before the path command falls due at frame 2. The path must begin at (40, 60), not at
    // the position held when SetScript was called. With two points, the third update gives the
    // start and the fourth the target.
    sprite.SetPosition(40, 60);
    sprite.UpdateAnimation();
    sprite.UpdateAnimation();
    EXPECT_EQ(sprite.position[0], 40.0f);
    EXPECT_EQ(sprite.position[1], 60.0f);
    sprite.UpdateAnimation();
    EXPECT_FLOAT_EQ(sprite.position[0], 50.0f);
    EXPECT_FLOAT_EQ(sprite.position[1], 20.0f);
}

} // namespace
