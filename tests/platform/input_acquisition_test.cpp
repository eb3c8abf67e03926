/*
 * Checks when a keyboard or mouse may be read: after Acquire and, for a foreground device, while
 * the focus is held. Focus changes are faked by handing SDL window events straight to
 * ProcessEvent, so the tests open no window. The event state outlives the devices, so the fixture
 * resets it around each test.
 */
#include "platform/input/input_events.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::input;

void SetFocus(bool focused)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    ProcessEvent(e);
}

class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override { ResetEventState(); }
    void TearDown() override { ResetEventState(); }
};

TEST_F(AcquisitionTest, DeviceMustBeAcquiredBeforeItCanBeRead)
{
    Keyboard keyboard;
    KeyboardState keys {};
    EXPECT_EQ(keyboard.Read(keys), Result::NotAcquired);
    ASSERT_EQ(keyboard.Acquire(), Result::Ok);
    EXPECT_EQ(keyboard.Read(keys), Result::Ok);
    keyboard.Unacquire();
    EXPECT_EQ(keyboard.Read(keys), Result::NotAcquired);
}

TEST_F(AcquisitionTest, ForegroundDeviceIsLostWithTheFocusAndRefusedUntilItReturns)
{
    Keyboard keyboard;
    keyboard.SetCooperativeLevel(Cooperation::Foreground);
    ASSERT_EQ(keyboard.Acquire(), Result::Ok);

    SetFocus(false);
    KeyboardState keys {};
    keys[3] = 0x55; // a failed read leaves the record alone
    EXPECT_EQ(keyboard.Read(keys), Result::InputLost);
    // The loss is reported once. That first read also drops the acquisition, so the next one
    // answers NotAcquired.
    EXPECT_EQ(keyboard.Read(keys), Result::NotAcquired);
    EXPECT_EQ(keys[3], 0x55);
    EXPECT_EQ(keyboard.Acquire(), Result::Failed);

    SetFocus(true);
    EXPECT_EQ(keyboard.Acquire(), Result::Ok);
    EXPECT_EQ(keyboard.Read(keys), Result::Ok);
    // A successful read overwrites the whole record, clearing the 0x55 marker.
    EXPECT_EQ(keys[3], 0);
}

TEST_F(AcquisitionTest, BackgroundDeviceIgnoresTheFocus)
{
    Mouse mouse;
    mouse.SetCooperativeLevel(Cooperation::Background);
    // The focus goes before Acquire, so both Acquire and Read are shown to disregard it.
    SetFocus(false);
    ASSERT_EQ(mouse.Acquire(), Result::Ok);
    MouseState state {};
    EXPECT_EQ(mouse.Read(state), Result::Ok);
}

} // namespace
