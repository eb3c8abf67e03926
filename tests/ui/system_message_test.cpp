/*
 * Checks the message box: a half-transparent dim over the screen, a centred window and a text that
 * appears once the window has arrived. A test sets the text, calls Open or Close, steps Update and
 * reads the sprite slots; after either call the 16th update ends the motion and IsBusy turns
 * false. Open, Close and SetText also act partly at once, so some checks stand directly after the
 * call. The fixture works on a box of its own, not on the one from GetSystemMessage.
 */
#include "ui/system_message.h"
#include "window_fixture.h"

#include <memory>
#include <vector>

namespace {

using uitest::Member;

class SystemMessageTest : public uitest::WindowFixture {
protected:
    std::vector<Member> Images() const override
    {
        return { { "sys/SystemMessage.png", graphicstest::SolidPng(600, 200, 0xFFFFFFFF) } };
    }
    void SetUp() override
    {
        // The box object is built with the fixture, before SetUp runs. Its sprites come from
        // Setup, which therefore has to follow the base SetUp.
        WindowFixture::SetUp();
        box->Setup();
    }
    void TearDown() override
    {
        box.reset();
        WindowFixture::TearDown();
    }

    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            box->Update();
    }

    float WindowX() const { return SlotX(box->window.spriteSlot); }
    float WindowY() const { return SlotY(box->window.spriteSlot); }
    int TextShown() const { return ShownCells(box->text); }

    std::unique_ptr<cSystemMessage> box = std::make_unique<cSystemMessage>();
};

TEST_F(SystemMessageTest, SetupBuildsAHiddenDimAndACentredWindow)
{
    const SpriteSlot& dim = Slot(box->dim.spriteSlot);
    EXPECT_EQ(dim.width, 1280.0f);
    EXPECT_EQ(dim.height, 720.0f);
    // One below the window's 12000, so the dim covers the screen but not the window.
    EXPECT_EQ(dim.priority, 11999);
    EXPECT_EQ(dim.quad()->vertices[0].color & 0x00FFFFFFu, 0u);
    EXPECT_EQ(box->dim.alphaByte, 128);
    EXPECT_EQ(dim.shown, 2);
    const SpriteSlot& window = Slot(box->window.spriteSlot);
    EXPECT_EQ(window.priority, 12000);
    EXPECT_EQ(window.shown, 2);
    // Centred from the image size: (1280 - 600) / 2 = 340 and (720 - 200) / 2 = 260.
    EXPECT_FLOAT_EQ(WindowX(), 340.0f);
    EXPECT_FLOAT_EQ(WindowY(), 260.0f);
    EXPECT_FALSE(box->IsBusy());
}

TEST_F(SystemMessageTest, TheWindowAndTextRestAtTheirPlacesWithAndWithoutTheQuestionOffset)
{
    struct Case {
        float offsetY;
        float windowY;
        float textY;
    };
    for (const Case& c : { Case { 0.0f, 260.0f, 320.0f }, Case { -50.0f, 210.0f, 270.0f } }) {
        SCOPED_TRACE(c.offsetY);
        // The offset moves window and text alike. The text stays 30 right of and 60 below the
        // window's corner: 210 + 60 = 270 in the second case.
        box->SetOffset(0.0f, c.offsetY);
        box->SetText("セーブしますか？");
        box->Open();
        Updates(16);
        EXPECT_FLOAT_EQ(WindowX(), 340.0f);
        EXPECT_FLOAT_EQ(WindowY(), c.windowY);
        ASSERT_EQ(TextShown(), 8);
        EXPECT_FLOAT_EQ(CellX(box->text, 0), 370.0f);
        EXPECT_FLOAT_EQ(CellY(box->text, 0), c.textY);
        EXPECT_EQ(Slot(box->text.cells[0].glyphLayer.spriteSlot).priority, 12010);
        // Closed and stepped to the end, so that the next case sets its offset on a resting box.
        box->Close();
        Updates(16);
    }
}

TEST_F(SystemMessageTest, OpeningSlidesAndFadesInAndShowsTheTextInTheSixteenthUpdate)
{
    box->SetText("はい");
    box->Open();
    EXPECT_EQ(Slot(box->window.spriteSlot).shown, 1);
    EXPECT_EQ(Slot(box->dim.spriteSlot).shown, 1);
    // Open itself puts the window at its start, 340 - 50 = 290, before an update has run.
    EXPECT_FLOAT_EQ(WindowX(), 290.0f);
    std::vector<int> windowAlpha;
    std::vector<bool> busy;
    int textFrame = -1;
    for (int update = 1; update <= 17; ++update) {
        box->Update();
        windowAlpha.push_back(box->window.alphaByte);
        busy.push_back(box->IsBusy());
        if (textFrame < 0 && TextShown() == 2)
            textFrame = update;
    }
    // Alpha gains 17 an update and is full after 15 x 17 = 255. One more update is needed to end
    // the busy state and show the text.
    EXPECT_EQ(textFrame, 16);
    EXPECT_EQ(windowAlpha[0], 17);
    EXPECT_EQ(windowAlpha[2], 51);
    EXPECT_EQ(windowAlpha[14], 255);
    EXPECT_TRUE(busy[14]);
    EXPECT_FALSE(busy[15]);
    EXPECT_EQ(box->dim.alphaByte, 128);
    EXPECT_FLOAT_EQ(WindowX(), 340.0f);
}

// The order of calls of a script that shows its first message: the system update runs in
// every frame, the text is set in one and the window opened in a later one.
TEST_F(SystemMessageTest, ATextSetBeforeTheFirstOpeningWaitsForIt)
{
    box->Update();
    box->SetText("はい");
    EXPECT_EQ(TextShown(), 0);
    box->Update();
    EXPECT_EQ(TextShown(), 0);
    box->Open();
    // The wait counts from Open; the updates made before it do not shorten it.
    Updates(15);
    EXPECT_EQ(TextShown(), 0);
    box->Update();
    EXPECT_EQ(TextShown(), 2);
}

TEST_F(SystemMessageTest, ANewTextShowsAtOnceWhileOpenAndWaitsWhileClosed)
{
    box->SetText("はい");
    box->Open();
    Updates(16);
    box->SetText("いいえ");
    // No update is needed: an open box shows the new text within SetText, and Close hides it just
    // as directly.
    EXPECT_EQ(TextShown(), 3);
    box->Close();
    EXPECT_EQ(TextShown(), 0);
    Updates(16);
    box->SetText("あいう");
    Updates(5);
    EXPECT_EQ(TextShown(), 0);
    box->Open();
    Updates(15);
    EXPECT_EQ(TextShown(), 0);
    box->Update();
    EXPECT_EQ(TextShown(), 3);
}

TEST_F(SystemMessageTest, ClosingDuringTheOpeningSnapsTheFadesThenFadesOut)
{
    box->SetText("はい");
    box->Open();
    Updates(5);
    // After five updates alpha is only 5 x 17 = 85. Close first jumps to the end of the opening,
    // so fading out starts from full alpha and takes its full 16 updates.
    box->Close();
    EXPECT_EQ(box->window.alphaByte, 255);
    EXPECT_EQ(box->dim.alphaByte, 128);
    EXPECT_FLOAT_EQ(WindowX(), 340.0f);
    box->Update();
    EXPECT_EQ(box->window.alphaByte, 238);
    EXPECT_TRUE(box->IsBusy());
    Updates(15);
    EXPECT_FALSE(box->IsBusy());
    EXPECT_EQ(box->window.alphaByte, 0);
    EXPECT_EQ(box->dim.alphaByte, 0);
    EXPECT_FLOAT_EQ(WindowX(), 290.0f);
    EXPECT_EQ(TextShown(), 0);
    EXPECT_EQ(Slot(box->window.spriteSlot).shown, 1) << "the layers stay shown at alpha 0";
}

TEST_F(SystemMessageTest, ThereIsOneInstance)
{
    EXPECT_EQ(GetSystemMessage(), GetSystemMessage());
    EXPECT_NE(GetSystemMessage(), nullptr);
}

} // namespace
