/*
 * Checks the table that turns SDL scancodes into the key codes used to index the keyboard record.
 * One test sweeps the whole scancode range for clashes, one pins known codes, and one covers input
 * that has no code and must give 0.
 */
#include "platform/input/key_codes.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using namespace plat::input;

TEST(InputKeyCodes, NoTwoScancodesShareAKeyCode)
{
    std::map<int, int> scancodeByCode;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int code = KeyCodeFromScancode(static_cast<SDL_Scancode>(scancode));
        // Many scancodes may share 0, as it means no code, so they are left out of the clash
        // check.
        if (code == 0)
            continue;
        const auto [it, inserted] = scancodeByCode.emplace(code, scancode);
        EXPECT_TRUE(inserted) << "code " << code << " from scancodes " << it->second << " and " << scancode;
    }
    EXPECT_GE(scancodeByCode.size(), 100u) << "the table should cover the usual keyboard";
}

TEST(InputKeyCodes, KeysSitAtTheirPositionalScanCodes)
{
    // Extended keys carry their twin's code plus 0x80: Return 0x1C and keypad Enter 0x9C, or
    // keypad 8 at 0x48 and Up at 200, which is 0xC8.
    const std::pair<SDL_Scancode, int> cases[] = {
        { SDL_SCANCODE_ESCAPE, 1 },
        { SDL_SCANCODE_Z, 44 },
        { SDL_SCANCODE_X, 45 },
        { SDL_SCANCODE_F2, 60 },
        { SDL_SCANCODE_UP, 200 },
        { SDL_SCANCODE_LEFT, 203 },
        { SDL_SCANCODE_RIGHT, 205 },
        { SDL_SCANCODE_DOWN, 208 },
        { SDL_SCANCODE_1, 0x02 },
        { SDL_SCANCODE_Q, 0x10 },
        { SDL_SCANCODE_A, 0x1E },
        { SDL_SCANCODE_RETURN, 0x1C },
        { SDL_SCANCODE_KP_ENTER, 0x9C }, // extended twin of Return
        { SDL_SCANCODE_LCTRL, 0x1D },
        { SDL_SCANCODE_RCTRL, 0x9D },
        { SDL_SCANCODE_KP_8, 0x48 },
        { SDL_SCANCODE_F12, 0x58 },
        { SDL_SCANCODE_DELETE, 0xD3 },
    };
    for (const auto& [scancode, code] : cases)
        EXPECT_EQ(KeyCodeFromScancode(scancode), code) << SDL_GetScancodeName(scancode);
}

TEST(InputKeyCodes, UnknownAndOutOfRangeScancodesHaveNoCode)
{
    // SDL_NUM_SCANCODES is the first value past the range, so it catches an off-by-one bounds
    // check.
    for (int scancode : { int { SDL_SCANCODE_UNKNOWN }, -1, int { SDL_NUM_SCANCODES }, 100000 })
        EXPECT_EQ(KeyCodeFromScancode(static_cast<SDL_Scancode>(scancode)), 0) << scancode;
}

} // namespace
