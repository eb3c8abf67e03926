/*
 * Feeds raw key, mouse and joystick states into the global system context and checks what comes
 * out frame by frame. One UpdateInput call stands for one frame: it turns the raw states into the
 * now, triggered, repeat and released flags that the free query functions read. The context is
 * shared by all tests, so the fixture resets it before and after each one. Most timing tests run
 * one idle update first, because a key already down in the first update repeats on a different
 * schedule.
 */
#include "core/system_context.h"
#include "platform/input/key_codes.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace plat::input;

class SystemContextTest : public ::testing::Test {
protected:
    void SetUp() override { GetSystemContext() = SystemContext {}; }
    void TearDown() override { GetSystemContext() = SystemContext {}; }

    // The reset assigns a new value into the same object, so this reference stays valid through
    // SetUp and through the resets inside tests.
    SystemContext& ctx = GetSystemContext();

    void UpdateWithKey(int code, bool down)
    {
        // The raw state must be written before the update, since the update derives this frame's
        // flags from it.
        ctx.keys[code] = down ? kDownBit : 0;
        ctx.UpdateInput();
    }
};

// Runs the step for each frame and then reads the flag, so a frame number in the result means the
// flag was set after that frame's update.
std::set<int> FramesWhere(int frames, const std::function<void(int)>& step, const std::function<bool()>& flag)
{
    std::set<int> hits;
    for (int frame = 0; frame < frames; ++frame) {
        step(frame);
        if (flag())
            hits.insert(frame);
    }
    return hits;
}

TEST_F(SystemContextTest, HeldKeyTriggersOnceRepeatsAfterDelayAndReleasesAfterLetGo)
{
    UpdateWithKey(kKeyZ, false); // at least one frame up before the press
    const auto& z = ctx.keyStates[kKeyZ];
    std::set<int> triggered, repeated, released;
    // The key is down in frames 0 to 39 and up in frame 40, so the release is seen in the last
    // pass.
    for (int frame = 0; frame <= 40; ++frame) {
        UpdateWithKey(kKeyZ, frame < 40);
        if (z.triggered)
            triggered.insert(frame);
        if (z.repeat)
            repeated.insert(frame);
        if (z.released)
            released.insert(frame);
    }
    EXPECT_EQ(triggered, (std::set<int> { 0 }));
    // The press itself counts as a repeat. The next comes after 20 frames, then one every 5
    // frames: 0, 20, 25, 30, 35. Frame 40 would be next, but the key is up by then.
    EXPECT_EQ(repeated, (std::set<int> { 0, 20, 25, 30, 35 }));
    EXPECT_EQ(released, (std::set<int> { 40 }));
    EXPECT_EQ(z.counter, 20);
    EXPECT_EQ(z.now, 0);
}

TEST_F(SystemContextTest, KeyDownInTheVeryFirstUpdateRepeatsOnTheNextFrame)
{
    // There is no idle update here. From a fresh context the long delay is missing: the second
    // repeat comes at frame 1, and the 5-frame spacing gives 6 and 11.
    const auto repeats = FramesWhere(
        12, [&](int) { UpdateWithKey(kKeyDown, true); }, [&] { return ctx.keyStates[kKeyDown].repeat != 0; });
    EXPECT_EQ(repeats, (std::set<int> { 0, 1, 6, 11 }));
}

TEST_F(SystemContextTest, StickThresholdsAreStrict)
{
    struct Case {
        const char* name;
        std::int32_t JoystickState::*axis;
        std::int32_t value;
        int entry;
        bool (*held)();
        bool pressed;
    };
    const Case cases[] = {
        { "up at -900", &JoystickState::y, -900, kPadUp, IsUpHeld, false },
        { "up at -901", &JoystickState::y, -901, kPadUp, IsUpHeld, true },
        { "down at 900", &JoystickState::y, 900, kPadDown, IsDownHeld, false },
        { "down at 901", &JoystickState::y, 901, kPadDown, IsDownHeld, true },
        { "right at 900", &JoystickState::x, 900, kPadRight, IsRightHeld, false },
        { "right at 901", &JoystickState::x, 901, kPadRight, IsRightHeld, true },
        { "left at -900", &JoystickState::x, -900, kPadLeft, IsLeftHeld, false },
        { "left at -901", &JoystickState::x, -901, kPadLeft, IsLeftHeld, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Centring the stick drops the previous case's axis value. No update follows, so the pad
        // and held queries have to answer from the raw stick position.
        ctx.joystick = {};
        ctx.joystick.*c.axis = c.value;
        EXPECT_EQ(ctx.IsPadPressed(c.entry), c.pressed);
        EXPECT_EQ(c.held(), c.pressed);
        // One deflected axis may press only its own direction; the other entries from kPadUp
        // through kPadLeft have to stay up.
        for (int other = kPadUp; other <= kPadLeft; ++other) {
            if (other != c.entry) {
                EXPECT_FALSE(ctx.IsPadPressed(other)) << "entry " << other;
            }
        }
    }
}

TEST_F(SystemContextTest, StickLeftAndRightRepeatThroughTheirOwnPadEntries)
{
    struct Case {
        std::int32_t x;
        bool (*repeated)();
        bool (*opposite)();
    };
    for (const auto& c :
        { Case { -1000, IsLeftRepeated, IsRightRepeated }, Case { 1000, IsRightRepeated, IsLeftRepeated } }) {
        SCOPED_TRACE(c.x);
        GetSystemContext() = SystemContext {};
        ctx.UpdateInput(); // centred first
        ctx.joystick.x = c.x;
        std::set<int> repeats;
        for (int frame = 0; frame < 26; ++frame) {
            ctx.UpdateInput();
            if (c.repeated())
                repeats.insert(frame);
            EXPECT_FALSE(c.opposite()) << "frame " << frame;
        }
        // The stick repeats with the same timing as a held key: at once, after 20 frames, then
        // every 5.
        EXPECT_EQ(repeats, (std::set<int> { 0, 20, 25 }));
    }
}

TEST_F(SystemContextTest, MouseButtonTriggersOnceAndNeverRepeats)
{
    ctx.UpdateInput();
    ctx.mouse.buttons[1] = kDownBit;
    int triggeredFrames = 0;
    for (int frame = 0; frame < 40; ++frame) {
        ctx.UpdateInput();
        // The flag is added as a number, so a total of 1 over 40 frames means exactly one frame
        // had it set.
        triggeredFrames += ctx.mouseButtonStates[1].triggered;
        EXPECT_EQ(ctx.mouseButtonStates[1].repeat, 0) << "frame " << frame;
        EXPECT_EQ(ctx.mouseButtonStates[1].now, 1);
    }
    EXPECT_EQ(triggeredFrames, 1);
    ctx.mouse.buttons[1] = 0;
    ctx.UpdateInput();
    EXPECT_EQ(ctx.mouseButtonStates[1].released, 1);
}

TEST_F(SystemContextTest, KeyTriggeredOnlyInTheFrameItWentDown)
{
    UpdateWithKey(kKeyF2, true);
    EXPECT_TRUE(ctx.IsKeyTriggered(kKeyF2));
    UpdateWithKey(kKeyF2, true);
    EXPECT_FALSE(ctx.IsKeyTriggered(kKeyF2));
    EXPECT_TRUE(ctx.keyStates[kKeyF2].now);
}

TEST_F(SystemContextTest, IndicesOutsideTheirTablesReadUp)
{
    // With the keys and joystick buttons down, a false answer below can come only from the index
    // being out of range, not from an idle input.
    ctx.keys.fill(kDownBit);
    std::fill(std::begin(ctx.joystick.buttons), std::end(ctx.joystick.buttons), kDownBit);
    ctx.UpdateInput();
    for (int code : { -1, 256, 100000 })
        EXPECT_FALSE(ctx.IsKeyTriggered(code)) << code;
    // Key codes run from 0 to 255, so 255 still reads as down while 256 does not.
    EXPECT_TRUE(ctx.IsKeyTriggered(255));
    for (int entry : { -1, 36, 100000 })
        EXPECT_FALSE(ctx.IsPadPressed(entry)) << entry;
    EXPECT_TRUE(ctx.IsPadPressed(kPadButton0 + 31)); // the last joystick button
}

TEST_F(SystemContextTest, QueriesCombineKeyboardAndPad)
{
    struct Case {
        const char* name;
        int key;
        bool (*query)();
    };
    const Case triggeredByKey[] = {
        { "up", kKeyUp, IsUpTriggered },
        { "down", kKeyDown, IsDownTriggered },
        { "z", kKeyZ, IsZTriggered },
        { "x", kKeyX, IsXTriggered },
        { "up repeat", kKeyUp, IsUpRepeated },
        { "down repeat", kKeyDown, IsDownRepeated },
        { "left repeat", kKeyLeft, IsLeftRepeated },
        { "right repeat", kKeyRight, IsRightRepeated },
        { "up held", kKeyUp, IsUpHeld },
        { "down held", kKeyDown, IsDownHeld },
        { "left held", kKeyLeft, IsLeftHeld },
        { "right held", kKeyRight, IsRightHeld },
    };
    for (const auto& c : triggeredByKey) {
        SCOPED_TRACE(c.name);
        // The reset and idle update give each query a released key to start from, so its first
        // answer must be false and the second is due to this press alone.
        GetSystemContext() = SystemContext {};
        ctx.UpdateInput();
        EXPECT_FALSE(c.query());
        UpdateWithKey(c.key, true);
        EXPECT_TRUE(c.query());
        ctx.keys[c.key] = 0; // a flag left from the update does not count once the key is up
        EXPECT_FALSE(c.query());
    }
}

} // namespace
