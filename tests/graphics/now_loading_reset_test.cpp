/*
 * Resets the graphics device in several ways and checks what the texture slots hold afterwards.
 * Two sources are told apart: the now-loading label, rebuilt from bytes in the program, and an
 * ordinary image, read again from the archive. A handle keeps its slot number across a reset,
 * while the texture in that slot may be a new one.
 */
#include "graphics/texture_manager.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The now-loading label is not in the archive: a reset must make it from the bytes kept in
// the program, as often as the device is reset.
class NowLoadingReset : public graphicstest::GraphicsFixture {
protected:
    void SetUp() override
    {
        Start({ { "sys/a.png", graphicstest::SolidPng(4, 2, 0xFF112233) } });
        manager = std::make_unique<cTextureManager>(); // the capture makes every reset a rebuild
    }
    void TearDown() override
    {
        Stop();
        manager.reset();
    }

    std::unique_ptr<cTextureManager> manager;
};

TEST_F(NowLoadingReset, TheLabelComesBackWithItsPixelsAfterEveryReset)
{
    TextureHandle* label = manager->LoadNowLoading(manager->FindFreeHandle());
    ASSERT_NE(label, nullptr);
    // Slot and pixels are copied before the first reset, so the comparison does not depend on a
    // texture that the reset may replace.
    const int slot = label->slot;
    const std::vector<uint32_t> pixels = GetHandleTexture(label)->pixels();

    struct Reset {
        const char* what;
        bool (*run)(cGraphicsManager&);
    } resets[] = {
        { "F2 to 640 x 360", [](cGraphicsManager& g) { return g.ChangeResolution(640, 360, 1) == 1; } },
        { "F2 back to 1280 x 720",
            [](cGraphicsManager& g) { return g.ChangeResolution(1280, 720, 1) == 1; } },
        { "a lost device",
            [](cGraphicsManager& g) {
                g.device->SimulateDeviceLoss(0);
                return g.CheckDevice(gpu::kDeviceLost) == 1;
            } },
    };
    // The resets run one after another on the same device, so each must leave the label fit for
    // the next.
    for (const Reset& r : resets) {
        SCOPED_TRACE(r.what);
        log().ClearLogs();
        ASSERT_TRUE(r.run(gm()));
        EXPECT_EQ(gm().device->TestCooperativeLevel(), gpu::kOk);
        const TextureSlot& t = gm().textureSlots[slot];
        ASSERT_NE(t.texture, nullptr);
        EXPECT_EQ(t.name, label->name);
        EXPECT_EQ(t.desc.width, 193u);
        EXPECT_EQ(t.desc.height, 21u);
        EXPECT_EQ(t.texture->pixels(), pixels);
        EXPECT_EQ(GetHandleTexture(label), t.texture);
    }
}

TEST_F(NowLoadingReset, AnArchiveTextureInTheLabelsOldSlotComesFromTheArchive)
{
    TextureHandle* label = manager->LoadNowLoading(manager->FindFreeHandle());
    ASSERT_NE(label, nullptr);
    const int slot = label->slot;
    ReleaseTextureHandle(label);
    TextureHandle* image = manager->Load("sys/a.png");
    ASSERT_NE(image, nullptr);
    // The test means something only if the image gets the slot the label gave up. A leftover label
    // entry would bring back 193 x 21 instead of 4 x 2.
    ASSERT_EQ(image->slot, slot);
    ASSERT_EQ(gm().ChangeResolution(640, 360, 1), 1);
    const TextureSlot& t = gm().textureSlots[slot];
    ASSERT_NE(t.texture, nullptr);
    EXPECT_EQ(t.desc.width, 4u);
    EXPECT_EQ(t.desc.height, 2u);
}

} // namespace
