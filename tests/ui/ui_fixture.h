#pragma once

#include "core/system_context.h"
#include "graphics/graphics_fixture.h"
#include "graphics/texture_manager.h"

#include <gtest/gtest.h>
#include <vector>

namespace uitest {

using graphicstest::Member;

// The graphics manager on the recording backend with a 1280 x 720 virtual screen, fresh
// texture handles, and an archive holding the members that `Members` names.
class UiFixture : public graphicstest::GraphicsFixture {
protected:
    void SetUp() override
    {
        Start(Members());
        GetTextureManager().ResetHandles();
        GetSystemContext().screenWidth = 1280;
        GetSystemContext().screenHeight = 720;
    }

    virtual std::vector<Member> Members() const { return {}; }

    static SpriteSlot& Slot(int index) { return gm().spriteSlots[index]; }
    static int UseCount(int textureSlot) { return gm().textureSlots[textureSlot].useCount; }
    static float SlotX(int index) { return Slot(index).positionMatrix.m[3][0]; }
    static float SlotY(int index) { return Slot(index).positionMatrix.m[3][1]; }
};

} // namespace uitest
