/*
 * Drives the joystick code with an SDL virtual device, so no hardware is needed. Values set on the
 * virtual device reach the record through Poll and then Read. The fixture starts SDL's joystick
 * subsystem before creating the input system, and takes everything down in reverse. Tests that
 * need a device call AttachAndOpen first; the one for an empty machine does not.
 */
#include "platform/input/input_events.h"
#include "platform/input/input_system.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::input;

constexpr int kAxes = 6;
constexpr int kButtons = 16;

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEventState();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        system = InputSystem::Create();
        ASSERT_TRUE(system);
    }

    void TearDown() override
    {
        // The joystick goes before the device and the system that created it, and SDL's subsystem
        // stops last.
        joystick.reset();
        Detach();
        system.reset();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        ResetEventState();
    }

    void AttachAndOpen()
    {
        deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, kAxes, kButtons, 0);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        joystick = system->CreateJoystick();
        ASSERT_TRUE(joystick);
        // SDL finds a joystick by instance id only once it is open, so this must follow
        // CreateJoystick. The pointer is borrowed from that open handle and is not closed here.
        virtualDevice = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
        ASSERT_TRUE(virtualDevice);
        ASSERT_EQ(joystick->Acquire(), Result::Ok);
    }

    void Detach()
    {
        // The index is cleared after detaching, so TearDown can call this again after a test has
        // unplugged the device itself.
        if (deviceIndex >= 0)
            SDL_JoystickDetachVirtual(deviceIndex);
        deviceIndex = -1;
    }

    JoystickState PollAndRead()
    {
        JoystickState state {};
        // SDL applies virtual axis and button values at its next joystick update, so a Read
        // without a Poll could miss them.
        EXPECT_EQ(joystick->Poll(), Result::Ok);
        EXPECT_EQ(joystick->Read(state), Result::Ok);
        return state;
    }

    std::unique_ptr<InputSystem> system;
    std::unique_ptr<Joystick> joystick;
    SDL_Joystick* virtualDevice = nullptr;
    int deviceIndex = -1;
};

TEST_F(JoystickTest, NoJoystickAttachedCreatesNone)
{
    EXPECT_EQ(SDL_NumJoysticks(), 0) << "a real joystick is attached to this machine";
    EXPECT_FALSE(system->CreateJoystick());
}

TEST_F(JoystickTest, AxesScaleOntoTheirRanges)
{
    AttachAndOpen();
    joystick->SetAxisRange(JoystickAxis::X, -1000, 1000);
    joystick->SetAxisRange(JoystickAxis::Y, -1000, 1000);
    struct Case {
        Sint16 raw;
        std::int32_t ranged; // X and Y in -1000..1000
        std::int32_t unranged; // Z with the default 0..65535
    };
    // Expected values follow min + (raw + 32768) * (max - min) / 65535, rounded down. For 16384
    // that is -1000 + 49152 * 2000 / 65535 = 500. For -29524 it is 3244 * 2000 / 65535, just over
    // 99, giving -901; dividing by 65536 would fall just short of 99 and give -902.
    const Case cases[] = {
        { -32768, -1000, 0 },
        { 32767, 1000, 65535 },
        { 0, 0, 32768 },
        { 16384, 500, 49152 },
        { -29524, -901, 3244 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        SDL_JoystickSetVirtualAxis(virtualDevice, 0, c.raw);
        SDL_JoystickSetVirtualAxis(virtualDevice, 1, c.raw);
        SDL_JoystickSetVirtualAxis(virtualDevice, 2, c.raw);
        const auto state = PollAndRead();
        EXPECT_EQ(state.x, c.ranged);
        EXPECT_EQ(state.y, c.ranged);
        EXPECT_EQ(state.z, c.unranged);
    }
}

TEST_F(JoystickTest, ButtonsReadDownBitAndHatsCentredAndMissingAxesZero)
{
    AttachAndOpen();
    SDL_JoystickSetVirtualButton(virtualDevice, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(virtualDevice, kButtons - 1, SDL_PRESSED);
    const auto state = PollAndRead();
    // The device has 16 buttons, so slots 16 to 31 have nothing behind them and must read 0.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(state.buttons[i], i == 0 || i == kButtons - 1 ? kDownBit : 0) << "button " << i;
    // The device was attached with no hats; a hat that is absent reads as centred, all bits set,
    // since 0 would be a direction.
    for (auto pov : state.pov)
        EXPECT_EQ(pov, 0xFFFFFFFFu);
    EXPECT_EQ(state.sliders[0], 0); // the device has six axes only
    EXPECT_EQ(state.sliders[1], 0);
}

TEST_F(JoystickTest, BackgroundJoystickIsReadWithoutTheFocus)
{
    AttachAndOpen();
    joystick->SetCooperativeLevel(Cooperation::Background);
    SDL_Event lost {};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ProcessEvent(lost);
    SDL_JoystickSetVirtualButton(virtualDevice, 1, SDL_PRESSED);
    EXPECT_EQ(PollAndRead().buttons[1], kDownBit);
}

TEST_F(JoystickTest, UnpluggedJoystickStaysLost)
{
    AttachAndOpen();
    PollAndRead();
    Detach();
    // The first Poll after unplugging reports the loss and drops the acquisition. Acquire cannot
    // win it back with the device gone, so the next Poll answers NotAcquired.
    EXPECT_EQ(joystick->Poll(), Result::InputLost);
    EXPECT_EQ(joystick->Acquire(), Result::Failed);
    EXPECT_EQ(joystick->Poll(), Result::NotAcquired);
}

} // namespace
