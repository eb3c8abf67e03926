#pragma once

#include "../graphics/archive_fixture.h"
#include "core/system_context.h"
#include "platform/input/key_codes.h"

#include <initializer_list>
#include <vector>

// What the title's tests on the recording backend and on GL share.
namespace scenetest {

// The title's logo, prompt, entries and cursors: solid and opaque, each of its own colour
// and of distinct sizes so that the layout shows.
inline std::vector<graphicstest::Member> TitleMenuImages()
{
    using graphicstest::SolidPng;
    return {
        { "sys/titlelogo.png", SolidPng(640, 200, 0xFFFFFF00) },
        { "sys/pushstartbutton.png", SolidPng(400, 40, 0xFFFF00FF) },
        { "sys/newgame.png", SolidPng(240, 48, 0xFFFFFFFF) },
        { "sys/loadgame.png", SolidPng(200, 48, 0xFFFFFFFF) },
        { "sys/quit.png", SolidPng(160, 48, 0xFFFFFFFF) },
        { "sys/sitacursor.png", SolidPng(48, 48, 0xFF00FFFF) },
        { "sys/yubicursor.png", SolidPng(40, 40, 0xFFFF0000) },
    };
}

// The key bytes of a frame in which exactly these keys are down.
inline plat::input::KeyboardState KeysDown(std::initializer_list<int> keys)
{
    plat::input::KeyboardState state {};
    for (int key : keys)
        state[key] = plat::input::kDownBit;
    return state;
}

// These keys down for the coming frame, every other key up, and the input edges taken.
inline void HoldKeys(std::initializer_list<int> keys)
{
    SystemContext& context = GetSystemContext();
    context.keys = KeysDown(keys);
    context.UpdateInput();
}

} // namespace scenetest
