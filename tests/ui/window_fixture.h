#pragma once

#include "graphics/archive_fixture.h"
#include "graphics/texture_manager.h"
#include "platform/input/key_codes.h"
#include "ui/hmes.h"
#include "ui_fixture.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace uitest {

// The bytes of a file the build generated (the glyph atlases).
inline std::vector<unsigned char> GeneratedFile(const std::string& name)
{
    std::ifstream in(std::string(VALNERIA_BUILD_DIR) + "/gen/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The recording backend with the glyph atlases and interface images of known sizes in the
// archive, the keyboard driven by hand and the sound effects played recorded by name.
class WindowFixture : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        GetSystemContext().keys.fill(0);
        GetSystemContext().joystick = {};
        GetSystemContext().UpdateInput();
        GetTextureManager().ClearOggCache();
        GetTextureManager().OggCache().SetMemberReader([this](const char* name, std::vector<uint8_t>&) {
            sounds.push_back(name);
            return false;
        });
    }
    void TearDown() override
    {
        GetTextureManager().ClearOggCache();
        GetTextureManager().OggCache().SetMemberReader(ReadArchiveMember);
        GetSystemContext().keys.fill(0);
        GetSystemContext().UpdateInput();
        UiFixture::TearDown();
    }

    std::vector<Member> Members() const override
    {
        using graphicstest::SolidPng;
        std::vector<Member> m = {
            { "font/font19.png", GeneratedFile("font/font19.png") },
            { "font/font25.png", GeneratedFile("font/font25.png") },
            { "sys/num16.png", SolidPng(160, 16, 0xFFFFFFFF) },
            { "sys/num25.png", SolidPng(250, 25, 0xFFFFFFFF) },
        };
        for (const Member& extra : Images())
            m.push_back(extra);
        return m;
    }
    // The interface images of the test.
    virtual std::vector<Member> Images() const { return {}; }

    // One frame of input: exactly these keys are down.
    static void Keys(std::initializer_list<int> down = {})
    {
        SystemContext& context = GetSystemContext();
        context.keys.fill(0);
        for (int code : down)
            context.keys[code] = plat::input::kDownBit;
        context.UpdateInput();
    }

    // The sound effects played since the last call, in order.
    std::vector<std::string> TakeSounds()
    {
        std::vector<std::string> out;
        out.swap(sounds);
        GetTextureManager().ClearOggCache();
        return out;
    }

    static TextureHandle* Atlas(int size)
    {
        return GetTextureManager().Find(size == 19 ? "font/font19.png" : "font/font25.png");
    }

    // The screen position at which the glyph layer of cell i is drawn.
    static float CellX(const cHMes& text, int i) { return SlotX(text.cells[i].glyphLayer.spriteSlot); }
    static float CellY(const cHMes& text, int i) { return SlotY(text.cells[i].glyphLayer.spriteSlot); }
    static bool CellShown(const cHMes& text, int i)
    {
        const int slot = text.cells[i].glyphLayer.spriteSlot;
        return slot >= 0 && Slot(slot).shown == 1;
    }
    static int ShownCells(const cHMes& text)
    {
        int n = 0;
        for (int i = 0; i < cHMes::kCellCount; ++i)
            n += CellShown(text, i) ? 1 : 0;
        return n;
    }

    std::vector<std::string> sounds;
};

} // namespace uitest
