#pragma once

#include "scene_fixture.h"
#include "ui/select_menu.h"
#include "world/progress_record.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The quest board and the save/load screen on the recording backend, stepped once a frame
// from a task as the script engine and the title step them, with keys fed through the
// system context.
namespace scenetest {

using plat::input::kKeyLeft;
using plat::input::kKeyRight;

inline constexpr char kCancelSe[] = "se/se_kagemusica_system18.ogg";
inline constexpr char kRefusalSe[] = "se/se_kagemusica_onepoint33.ogg";

// The scenes' images and the screens' own, at the sizes of the game's pictures.
inline std::vector<Member> ScreenImages()
{
    std::vector<Member> images = SceneImages();
    images.insert(images.end(),
        { { "sys/num25.png", SolidPng(250, 25, 0xFFFFFFFF) },
            { "sys/questwindow.png", SolidPng(1000, 660, 0xF01C2C60) },
            { "sys/questbutton.png", SolidPng(500, 45, 0xF06C80B8) },
            { "sys/questcursor.png", SolidPng(500, 45, 0x38FFFFFF) },
            { "sys/questnew.png", SolidPng(80, 25, 0xF0FF8020) },
            { "sys/questclear.png", SolidPng(80, 25, 0xF0FFD040) },
            { "sys/saveloadWindow.png", SolidPng(900, 560, 0xF01C2C60) },
            { "sys/saveloadButton.png", SolidPng(760, 56, 0xE86C80B8) },
            { "sys/saveloadCursor.png", SolidPng(760, 56, 0x38FFFFFF) },
            { "sys/savefont.png", SolidPng(240, 44, 0xFFFFFFFF) },
            { "sys/loadfont.png", SolidPng(240, 44, 0xFFFFFFFE) },
            { "sys/saveloadhelp.png", SolidPng(420, 25, 0xFFC0D0F0) } });
    return images;
}

class ScreenFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        GetProgressRecord().Reset();
    }

    void TearDown() override
    {
        stepScreen = nullptr;
        GetProgressRecord().Reset();
        SceneFixture::TearDown();
    }

    std::vector<Member> Images() const override { return ScreenImages(); }

    // From this frame on a task on list 0 calls `update` once a frame until it reports
    // that its screen has closed.
    void StepInTask(std::function<bool()> update)
    {
        stepScreen = std::move(update);
        closed = false;
        CreateTask(0, [](TaskRecord*) -> std::uint8_t {
            if (stepScreen && !closed)
                closed = stepScreen();
            return 0;
        });
    }

    static std::string Text(const cHMes& text) { return text.text; }
    // Whether the text's first glyph is on screen.
    static bool Shows(const cHMes& text) { return text.cells[0].glyphLayer.shown; }
    std::uint32_t Colour(const cObj2D& o) { return Slot(o.spriteSlot).quad()->vertices[0].color; }

    static inline std::function<bool()> stepScreen;
    static inline bool closed = false; // the screen's Update has returned true
};

} // namespace scenetest
