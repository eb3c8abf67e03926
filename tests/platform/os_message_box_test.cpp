/*
 * Checks that an error box prints its caption and text to stderr whether or not a box can be
 * shown, with the non-interactive variable set back to 1 after each test that changes it so that
 * later tests open none.
 */
#include "platform/os/message_box.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(MessageBox, NonInteractiveModeOnlyPrintsUtf8ToStderr)
{
    setenv("VALNERIA_NONINTERACTIVE", "1", 1);
    // A real display would be needed for a box; with one set, an interactive box would
    // block this test, so returning proves the box was skipped.
    testing::internal::CaptureStderr();
    plat::ShowErrorBox("「DirectSoundの初期化に失敗しました。」", "エラー");
    const std::string printed = testing::internal::GetCapturedStderr();
    // The whole output is compared, so nothing else may be printed; the u8 literal fixes the bytes
    // as UTF-8.
    EXPECT_EQ(printed, reinterpret_cast<const char*>(u8"エラー: 「DirectSoundの初期化に失敗しました。」\n"));
}

TEST(MessageBox, NonInteractiveOnlyForTheValueOne)
{
    const struct {
        // Null stands for an unset variable.
        const char* value;
        bool expected;
    } cases[] = { { "1", true }, { "0", false }, { "", false }, { "yes", false }, { nullptr, false } };
    for (const auto& c : cases) {
        if (c.value)
            setenv("VALNERIA_NONINTERACTIVE", c.value, 1);
        else
            unsetenv("VALNERIA_NONINTERACTIVE");
        EXPECT_EQ(plat::IsNonInteractive(), c.expected) << (c.value ? c.value : "(unset)");
    }
    setenv("VALNERIA_NONINTERACTIVE", "1", 1);
}

TEST(MessageBox, InteractiveBoxWithoutADisplayStillPrintsAndReturns)
{
    unsetenv("VALNERIA_NONINTERACTIVE");
    const char* display = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv need not survive a change of the
    // environment.
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    plat::ShowErrorBox("text", "caption");
    const std::string printed = testing::internal::GetCapturedStderr();
    if (display)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    setenv("VALNERIA_NONINTERACTIVE", "1", 1);
    // Searching back from position 0 can match only at the start, so further output may follow.
    EXPECT_EQ(printed.rfind("caption: text\n", 0), 0u);
}

} // namespace
