/*
 * Feeds hand-built SDL events to ProcessEvent and checks what an acquired keyboard and mouse then
 * read. ProcessEvent gathers the input in state shared by the devices, which Read copies into a
 * record; keys and buttons hold their level, while mouse motion and wheel are totals that a read
 * uses up. The fixture resets that state before acquiring both devices and again after each test.
 */
#include "platform/input/input_events.h"
#include "platform/input/key_codes.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::input;

SDL_Event KeyEvent(SDL_Scancode scancode, bool down)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event ButtonEvent(std::uint8_t button, bool down)
{
    SDL_Event e {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    return e;
}

class InputEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEventState();
        keyboard.Acquire();
        mouse.Acquire();
    }
    void TearDown() override { ResetEventState(); }

    KeyboardState ReadKeys()
    {
        KeyboardState keys {};
        EXPECT_EQ(keyboard.Read(keys), Result::Ok);
        return keys;
    }

    MouseState ReadMouse()
    {
        MouseState state {};
        EXPECT_EQ(mouse.Read(state), Result::Ok);
        return state;
    }

    Keyboard keyboard;
    Mouse mouse;
};

TEST_F(InputEventsTest, KeyEventsSetAndClearTheKeysByte)
{
    ProcessEvent(KeyEvent(SDL_SCANCODE_Z, true));
    ProcessEvent(KeyEvent(SDL_SCANCODE_UP, true));
    auto keys = ReadKeys();
    EXPECT_EQ(keys[kKeyZ], kDownBit);
    EXPECT_EQ(keys[kKeyUp], kDownBit);
    EXPECT_EQ(keys[kKeyX], 0);

    ProcessEvent(KeyEvent(SDL_SCANCODE_Z, false));
    // An unmapped scancode yields code 0, which must not be taken as an index: byte 0 has to stay
    // clear below.
    ProcessEvent(KeyEvent(SDL_SCANCODE_UNKNOWN, true));
    keys = ReadKeys();
    EXPECT_EQ(keys[kKeyZ], 0);
    EXPECT_EQ(keys[kKeyUp], kDownBit);
    EXPECT_EQ(keys[0], 0);
}

TEST_F(InputEventsTest, PushedEventsReachTheKeyboardThroughThePump)
{
    // Pushing and polling need SDL's event queue, which the other tests bypass by calling
    // ProcessEvent themselves.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event press = KeyEvent(SDL_SCANCODE_ESCAPE, true);
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    SDL_Event e;
    while (SDL_PollEvent(&e))
        ProcessEvent(e);
    // The queue can go before the read, because the key state is kept outside it.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_EQ(ReadKeys()[kKeyEscape], kDownBit);
}

TEST_F(InputEventsTest, MouseReportsMotionAndWheelSinceTheLastRead)
{
    SDL_Event motion {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    ProcessEvent(motion);
    // The same event counts twice, so the deltas add up: 5 + 5 = 10 and -3 - 3 = -6.
    ProcessEvent(motion);
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    ProcessEvent(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // natural scrolling: reported inverted
    wheel.wheel.y = 1;
    // The flipped step counts as -1, leaving 2 - 1 = 1 step, which is reported as 120.
    ProcessEvent(wheel);

    const auto first = ReadMouse();
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, -6);
    EXPECT_EQ(first.wheel, 120);

    // The first read took the totals, so with no new events this one must be all zero.
    const auto second = ReadMouse();
    EXPECT_EQ(second.x, 0);
    EXPECT_EQ(second.y, 0);
    EXPECT_EQ(second.wheel, 0);
}

TEST_F(InputEventsTest, MouseButtonsFillTheirRecordSlots)
{
    // SDL numbers the middle button 2 and the right one 3, while the record puts right in slot 1
    // and middle in slot 2, so subtracting one from the SDL number would swap them.
    const std::pair<std::uint8_t, int> cases[]
        = { { SDL_BUTTON_LEFT, 0 }, { SDL_BUTTON_RIGHT, 1 }, { SDL_BUTTON_MIDDLE, 2 }, { SDL_BUTTON_X1, 3 } };
    for (const auto& [button, slot] : cases) {
        SCOPED_TRACE(slot);
        ProcessEvent(ButtonEvent(button, true));
        auto state = ReadMouse();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(state.buttons[i], i == slot ? kDownBit : 0) << "slot " << i;
        ProcessEvent(ButtonEvent(button, false));
        state = ReadMouse();
        EXPECT_EQ(state.buttons[slot], 0);
    }
    ProcessEvent(ButtonEvent(SDL_BUTTON_X2, true)); // no slot for it
    const auto state = ReadMouse();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state.buttons[i], 0);
}

} // namespace
