/*
 * Checks the full-screen fade and the now-loading label by stepping them update by update and
 * reading back the sprite slots they fill. Both overlays are reached through global accessors and
 * outlive a test: the fixture sets up the fade before each test and releases the sprites of both
 * afterwards, while the now-loading tests call Setup themselves. In a slot, shown is 1 for a
 * visible sprite and 2 for a hidden one. A fade of n frames turns idle after n + 2 updates, the
 * figure the timing checks rest on.
 */
#include "ui/fade_overlay.h"
#include "ui/now_loading_overlay.h"
#include "ui_fixture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

class OverlayTest : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        GetFadeOverlay().Setup();
    }
    void TearDown() override
    {
        // Both overlays give their sprites back before the base TearDown, while the fixture that
        // serves the slots still stands.
        GetFadeOverlay().sprite.Release();
        DestroyNowLoadingOverlay();
        UiFixture::TearDown();
    }

    static cFadeOverlay& Fade() { return GetFadeOverlay(); }
    static SpriteSlot& FadeSlot() { return Slot(Fade().sprite.spriteSlot); }
};

TEST_F(OverlayTest, FadeIsAHiddenBlackScreenOnTop)
{
    ASSERT_GE(Fade().sprite.spriteSlot, 0);
    EXPECT_EQ(FadeSlot().width, 1280.0f);
    EXPECT_EQ(FadeSlot().height, 720.0f);
    EXPECT_EQ(FadeSlot().priority, cFadeOverlay::kPriority);
    EXPECT_EQ(FadeSlot().blendMode, kBlendAlpha);
    EXPECT_EQ(FadeSlot().quad()->vertices[0].color, 0xFF000000u);
    EXPECT_EQ(FadeSlot().shown, 2);
    EXPECT_FALSE(Fade().IsBusy());
}

TEST_F(OverlayTest, FadeInFromBlackIsBusyForFramesPlusOneUpdates)
{
    Fade().StartFade(-255.0f, 30, 0xFF000000u);
    EXPECT_EQ(FadeSlot().shown, 1);
    EXPECT_EQ(FadeSlot().alpha, 255);
    // The alpha step is 255 / 30 cut to 8, so update 30 leaves 255 - 240 = 15. Update 31 holds
    // that 15, and update 32 sets the exact end value 0, which is also when IsBusy turns false.
    for (int update = 1; update <= 32; ++update) {
        Fade().Update();
        const int expected = update <= 30 ? 255 - 8 * update : update == 31 ? 15 : 0;
        EXPECT_EQ(Fade().sprite.alphaByte, expected) << "update " << update;
        EXPECT_EQ(Fade().IsBusy(), update <= 31) << "update " << update;
    }
    EXPECT_EQ(FadeSlot().alpha, 0);
    EXPECT_EQ(FadeSlot().shown, 1);
}

TEST_F(OverlayTest, FadeOutToAColourEndsOpaque)
{
    // A positive first argument runs from alpha 0 to 255, a negative one from 255 to 0.
    Fade().StartFade(255.0f, 30, 0xFFFFFFFFu);
    EXPECT_EQ(FadeSlot().alpha, 0);
    for (int update = 1; update <= 32; ++update)
        Fade().Update();
    EXPECT_FALSE(Fade().IsBusy());
    EXPECT_EQ(FadeSlot().alpha, 255);
    EXPECT_EQ(FadeSlot().quad()->vertices[2].color, 0xFFFFFFFFu);
}

// A scene polls the fade in its task, before the system update steps the overlay in the
// same frame: a 30-frame fade started in frame 0 is first seen idle in frame 32.
TEST_F(OverlayTest, AScenePollingBeforeTheOverlayStepSeesItIdleInFrame32)
{
    int firstIdleFrame = -1;
    for (int frame = 0; frame < 40 && firstIdleFrame < 0; ++frame) {
        if (frame == 0)
            Fade().StartFade(-255.0f, 30, 0xFF000000u);
        else if (!Fade().IsBusy())
            firstIdleFrame = frame;
        // The step in frame 0 is update 1, so a poll in frame n sees the state after n updates.
        Fade().Update();
    }
    EXPECT_EQ(firstIdleFrame, 32);
}

TEST_F(OverlayTest, ASecondFadeInTheSameFrameReplacesTheFirst)
{
    Fade().StartFade(255.0f, 30, 0xFFFFFFFFu);
    // The second call takes effect at once: alpha goes from the first fade's 0 to 255 before an
    // update has run.
    Fade().StartFade(-255.0f, 10, 0xFF000000u);
    EXPECT_EQ(FadeSlot().alpha, 255);
    EXPECT_EQ(FadeSlot().quad()->vertices[0].color, 0xFF000000u);
    int updates = 0;
    // The bound of 100 ends the loop if the fade stays busy; the expected count is 10 + 2 = 12.
    while (Fade().IsBusy() && updates < 100) {
        Fade().Update();
        ++updates;
    }
    EXPECT_EQ(updates, 12);
    EXPECT_EQ(Fade().sprite.alphaByte, 0);
}

TEST_F(OverlayTest, FrameCountsOutOfRangeStillEnd)
{
    // A negative count behaves like 0 frames, so the fade ends after 0 + 2 = 2 updates.
    Fade().StartFade(255.0f, -40, 0xFF000000u);
    Fade().Update();
    EXPECT_TRUE(Fade().IsBusy());
    Fade().Update();
    EXPECT_FALSE(Fade().IsBusy());
    EXPECT_EQ(Fade().sprite.alphaByte, 255);

    // The count has to be limited before 1 is added for the end entry, because INT_MAX + 1
    // overflows a signed int.
    Fade().StartFade(-255.0f, std::numeric_limits<int>::max(), 0xFF000000u);
    EXPECT_EQ(Fade().script[1].frame, cFadeOverlay::kMaxFrames + 1);
    EXPECT_GT(Fade().script[1].frame, 0);
    Fade().Update();
    EXPECT_EQ(Fade().sprite.alphaByte, 255);
}

TEST_F(OverlayTest, NowLoadingIsPreparedHiddenInTheCorner)
{
    cNowLoadingOverlay& loading = GetNowLoadingOverlay();
    loading.Setup();
    ASSERT_NE(loading.labelTexture, nullptr);
    EXPECT_EQ(std::string(loading.labelTexture->name), "sys/nowloading.png");
    EXPECT_EQ(loading.labelTexture->width, 193);
    EXPECT_EQ(loading.labelTexture->height, 21);
    const SpriteSlot& label = Slot(loading.label.spriteSlot);
    // The label keeps 32 pixels from the right and bottom edges: 1055 + 193 = 1248 of 1280, and
    // 667 + 21 = 688 of 720.
    EXPECT_EQ(SlotX(loading.label.spriteSlot), 1055.0f);
    EXPECT_EQ(SlotY(loading.label.spriteSlot), 667.0f);
    EXPECT_EQ(label.priority, cNowLoadingOverlay::kLabelPriority);
    EXPECT_EQ(label.blendMode, kBlendAlpha);
    EXPECT_EQ(label.shown, 2);
    const SpriteSlot& cover = Slot(loading.background.spriteSlot);
    EXPECT_EQ(cover.priority, cNowLoadingOverlay::kCoverPriority);
    EXPECT_EQ(cover.width, 1280.0f);
    EXPECT_EQ(cover.quad()->vertices[0].color, 0xFF000000u);
    EXPECT_EQ(cover.shown, 2);
    EXPECT_TRUE(loading.label.IsAnimating());
}

TEST_F(OverlayTest, NowLoadingLabelPulsesOnlyWhileShown)
{
    cNowLoadingOverlay& loading = GetNowLoadingOverlay();
    loading.Setup();
    // A hidden label's script stands still, so the pulse starts from full alpha whenever it is
    // shown; its first step then takes 4 off 255.
    for (int i = 0; i < 5; ++i)
        loading.Update();
    EXPECT_EQ(loading.label.alphaByte, 255);
    EXPECT_EQ(loading.label.frameCounter, 0);
    loading.label.Show();
    loading.Update();
    EXPECT_EQ(loading.label.alphaByte, 251);
}

TEST_F(OverlayTest, DestroyingNowLoadingReleasesBothSprites)
{
    cNowLoadingOverlay& loading = GetNowLoadingOverlay();
    loading.Setup();
    // The indices are copied first because destroying the overlay resets its fields, as
    // labelTexture shows below.
    const int label = loading.label.spriteSlot;
    const int cover = loading.background.spriteSlot;
    const int texture = loading.labelTexture->slot;
    DestroyNowLoadingOverlay();
    EXPECT_FALSE(Slot(label).used);
    EXPECT_FALSE(Slot(cover).used);
    EXPECT_EQ(UseCount(texture), 0);
    EXPECT_EQ(loading.labelTexture, nullptr);
}

} // namespace
