#include "app/frame_loop.h"
#include "core/input_devices_fixture.h"

#include <vector>

// Input as the program's frame reads it: RunFrame polls the devices and hands their copies
// to the system update.
namespace {

using namespace inputtest;

using InputFramesTest = InputDevicesTest;

TEST_F(InputFramesTest, WithoutJoystickStartUpSucceedsAndEveryPadPartIsFalse)
{
    ASSERT_TRUE(CreateInputDevices());
    EXPECT_FALSE(GetInputDevices().joystick);
    RunFrame();
    RunFrame();
    EXPECT_TRUE(IsZero(GetInputFrameCopies().joystick));
    const auto& ctx = GetSystemContext();
    for (int entry = 0; entry < kPadEntryCount; ++entry)
        EXPECT_FALSE(ctx.IsPadPressed(entry)) << "entry " << entry;
    for (auto query : { IsUpHeld, IsDownHeld, IsLeftHeld, IsRightHeld, IsUpTriggered, IsDownTriggered,
             IsZTriggered, IsXTriggered, IsUpRepeated, IsDownRepeated, IsLeftRepeated, IsRightRepeated })
        EXPECT_FALSE(query());
}

TEST_F(InputFramesTest, InactiveWindowReadsAllKeysUpEveryFrame)
{
    ASSERT_TRUE(CreateInputDevices());
    HandleInputDevicesActivate(true);
    // Two reads that differ fill the two alternating buffers differently.
    plat::input::ProcessEvent(KeyEvent(SDL_SCANCODE_Z, true));
    RunFrame();
    plat::input::ProcessEvent(KeyEvent(SDL_SCANCODE_RIGHT, true));
    RunFrame();
    EXPECT_EQ(GetInputFrameCopies().keys[kKeyRight], kDownBit);

    plat::input::ProcessEvent(FocusEvent(false));
    HandleInputDevicesActivate(false);
    for (int frame = 0; frame < 4; ++frame) {
        RunFrame();
        EXPECT_TRUE(AllKeysUp(GetInputFrameCopies().keys)) << "frame " << frame;
        EXPECT_FALSE(IsZTriggered()) << "frame " << frame;
        EXPECT_FALSE(IsRightHeld()) << "frame " << frame;
    }

    plat::input::ProcessEvent(FocusEvent(true));
    HandleInputDevicesActivate(true);
    RunFrame();
    EXPECT_EQ(GetInputFrameCopies().keys[kKeyZ], kDownBit);
    EXPECT_TRUE(IsZTriggered());
}

TEST_F(InputFramesTest, JoystickReachesTheFrameCopyAndReadsZeroOnceUnplugged)
{
    AttachJoystick();
    ASSERT_TRUE(CreateInputDevices());
    ASSERT_TRUE(GetInputDevices().joystick);
    SDL_Joystick* pad = OpenedJoystick();
    ASSERT_TRUE(pad);

    SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    RunFrame();
    EXPECT_EQ(GetInputFrameCopies().joystick.x, 1000);
    EXPECT_EQ(GetInputFrameCopies().joystick.buttons[0], kDownBit);
    EXPECT_FALSE(IsZTriggered());
    RunFrame();
    EXPECT_TRUE(IsRightHeld());
    EXPECT_TRUE(IsZTriggered()); // the pad edge, one frame late

    DetachJoystick();
    for (int frame = 0; frame < 3; ++frame) {
        RunFrame();
        EXPECT_TRUE(IsZero(GetInputFrameCopies().joystick)) << "frame " << frame;
        EXPECT_FALSE(IsRightHeld()) << "frame " << frame;
    }
}

// The system update takes the edges before it stores the frame's mouse and joystick
// records, so their edges come a frame after the keyboard's.
class SystemUpdateInputTest : public ::testing::Test {
protected:
    void SetUp() override { GetSystemContext() = SystemContext {}; }
    void TearDown() override { GetSystemContext() = SystemContext {}; }

    KeyboardState keys {};
    MouseState mouse {};
    JoystickState joystick {};
};

TEST_F(SystemUpdateInputTest, PadAndMouseEdgesLagOneFrameBehindTheKeyboard)
{
    UpdateSystem(keys, mouse, joystick);
    // Frame 1: Z, joystick button 1 and the left mouse button all go down together.
    keys[kKeyZ] = kDownBit;
    joystick.buttons[1] = kDownBit;
    mouse.buttons[0] = kDownBit;
    std::vector<bool> keyEdge, padEdge, mouseEdge;
    for (int frame = 1; frame <= 3; ++frame) {
        UpdateSystem(keys, mouse, joystick);
        keyEdge.push_back(GetSystemContext().IsKeyTriggered(kKeyZ));
        padEdge.push_back(IsXTriggered());
        mouseEdge.push_back(GetSystemContext().mouseButtonStates[0].triggered != 0);
    }
    EXPECT_EQ(keyEdge, (std::vector<bool> { true, false, false }));
    EXPECT_EQ(padEdge, (std::vector<bool> { false, true, false }));
    EXPECT_EQ(mouseEdge, (std::vector<bool> { false, true, false }));
}

TEST_F(SystemUpdateInputTest, PadButtonTapOfOneFrameIsNeverSeenAsTriggered)
{
    UpdateSystem(keys, mouse, joystick);
    joystick.buttons[0] = kDownBit;
    UpdateSystem(keys, mouse, joystick);
    EXPECT_FALSE(IsZTriggered());
    joystick.buttons[0] = 0;
    UpdateSystem(keys, mouse, joystick);
    EXPECT_FALSE(IsZTriggered()); // the edge is there, the current state is up
}

} // namespace
