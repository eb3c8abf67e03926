/*
 * Opens a message window on archives written for the test and steps it through Update, checking
 * layout, confirm input, slides, visibility and the images it holds. Input has to be set before an
 * Update to count in it. SlideIn and SlideOut set the visible flag at once but merely request the
 * movement: the next Update starts it, later ones step it, and the state then returns to idle. The
 * frame picture is read from the second archive, while the window's own images come from the
 * first.
 */
#include "core/archive.h"
#include "ui/message_window.h"
#include "window_fixture.h"

#include <memory>
#include <vector>

namespace {

using graphicstest::SolidPng;
using uitest::Member;

class MessageWindowTest : public uitest::WindowFixture {
protected:
    std::vector<Member> Images() const override
    {
        return { { "sys/MessageWindow.png", SolidPng(800, 200, 0xFFFFFFFF) },
            { "sys/NameWindow.png", SolidPng(260, 34, 0xFFFFFFFF) },
            { "sys/only_in_first.png", SolidPng(8, 8, 0xFFFFFFFF) } };
    }
    void SetUp() override
    {
        // The base goes first because the folder written to below belongs to it.
        WindowFixture::SetUp();
        // The second archive holds the frame picture alone, so a load that finds it must have
        // switched archives.
        folder->write("data/Data2.dat",
            graphicstest::ArchiveBytes({ { "sys/frame.png", SolidPng(64, 32, 0xFF00FF00) } }));
        window = std::make_unique<cMessageWindow>();
        window->Open();
    }
    void TearDown() override
    {
        // The window gives up its sprites and images before the base fixture is torn down.
        window.reset();
        WindowFixture::TearDown();
    }

    void Updates(int n, std::initializer_list<int> keys = {})
    {
        for (int i = 0; i < n; ++i) {
            // The keys are set again before every update, so a key passed with n above 1 is held
            // down, not pressed n times.
            Keys(keys);
            window->Update();
        }
    }

    cCharLayer& Layer(int i) { return window->buttons[i].layer; }
    float LayerX(int i) { return SlotX(Layer(i).spriteSlot); }

    // The text windows with a line each, shown.
    void Texts()
    {
        // Five characters, which is why the tests expect five shown cells when this text is
        // visible.
        window->text.SetText("こんにちは", 50.0f, 60.0f, 4010, 25, 0, 0xFFFFFFFFu, 0, 0);
        window->name.SetText("ひめ", 50.0f, 2.0f, 4010, 25, 0, 0xFFFFFFFFu, 0, 0);
    }

    std::unique_ptr<cMessageWindow> window;
};

TEST_F(MessageWindowTest, ImagesAndTextsAreLaidOutFromTheWindowOrigin)
{
    EXPECT_FLOAT_EQ(window->origin[0], 240.0f);
    EXPECT_FLOAT_EQ(window->origin[1], 100.0f);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SpriteSlot& slot = Slot(Layer(i).spriteSlot);
        EXPECT_FLOAT_EQ(LayerX(i), 240.0f);
        // Homes are relative to the origin: 100 + 400 is 500 on screen, and 240 + 0 is 240 across.
        EXPECT_FLOAT_EQ(SlotY(Layer(i).spriteSlot), 500.0f);
        EXPECT_EQ(slot.priority, 4000 + i);
        EXPECT_EQ(slot.blendMode, kBlendAlpha);
        // A slot's shown value is 1 for a visible sprite and 2 for a hidden one.
        EXPECT_EQ(slot.shown, 2);
        EXPECT_FLOAT_EQ(window->homes[i][0], 0.0f);
        EXPECT_FLOAT_EQ(window->homes[i][1], 400.0f);
    }
    EXPECT_EQ(Slot(Layer(1).spriteSlot).width, 260.0f);
    EXPECT_FALSE(window->visible);
    Texts();
    // The texts use the same origin: 240 + 50 across, 100 + 60 down, and 100 + 2 for the name.
    EXPECT_FLOAT_EQ(CellX(window->text, 0), 290.0f);
    EXPECT_FLOAT_EQ(CellY(window->text, 0), 160.0f);
    EXPECT_FLOAT_EQ(CellY(window->name, 0), 102.0f);
}

TEST_F(MessageWindowTest, ConfirmIsReportedOnlyInTheFrameItWentDown)
{
    struct Frame {
        std::initializer_list<int> keys;
        std::uint8_t padButton;
        int result;
    };
    // The rows run in order on one window, and each is judged against the row before it. In the
    // last one the pad button is still held, so the 1 comes from the key alone.
    const Frame frames[] = {
        { {}, 0, 0 },
        { { plat::input::kKeyZ }, 0, 1 },
        { { plat::input::kKeyZ }, 0, 0 }, // held
        { {}, 0, 0 },
        { { plat::input::kKeyX }, 0, 0 },
        { {}, 0x80, 1 }, // joystick button 0
        { {}, 0x80, 0 },
        { { plat::input::kKeyZ }, 0x80, 1 },
    };
    int index = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(index++);
        GetSystemContext().joystick.buttons[0] = f.padButton;
        Keys(f.keys);
        window->Update();
        EXPECT_EQ(window->result, f.result);
    }
    // The pad state lives in the system context, not in the window, so it is put back by hand.
    GetSystemContext().joystick.buttons[0] = 0;
}

// The mouse plays no part: neither its buttons nor where its pointer stands.
TEST_F(MessageWindowTest, TheMouseNeitherConfirmsNorStopsAConfirm)
{
    SystemContext& context = GetSystemContext();
    // The message image covers 240 to 1040 across and 500 to 700 down, so the middle point lies on
    // it and the others lie outside.
    const int pointers[][2] = { { 0, 0 }, { 300, 560 }, { 1279, 719 } };
    for (const auto& pointer : pointers) {
        SCOPED_TRACE(pointer[0]);
        context.cursorX = pointer[0];
        context.cursorY = pointer[1];
        context.mouse.buttons[0] = plat::input::kDownBit;
        Updates(1);
        EXPECT_EQ(window->result, cMessageWindow::kResultNone);
        Updates(1, { plat::input::kKeyZ });
        EXPECT_EQ(window->result, cMessageWindow::kResultConfirm);
        context.mouse.buttons[0] = 0;
        // An update without keys releases the confirm key; otherwise the next round's press would
        // count as held.
        Updates(1);
    }
    context.cursorX = context.cursorY = 0;
}

TEST_F(MessageWindowTest, SlidingInTakesFifteenFramesFromFiftyPixelsLeft)
{
    window->SlideIn();
    EXPECT_EQ(window->state, cMessageWindow::kSlideInRequested);
    EXPECT_TRUE(window->visible);
    std::vector<int> states;
    // Update 1 places the layers at the start, updates 2 to 16 play the 15 steps, and update 17
    // finds nothing left to play and goes idle.
    for (int update = 1; update <= 17; ++update) {
        window->Update();
        states.push_back(window->state);
        if (update == 1) {
            EXPECT_FLOAT_EQ(LayerX(0), 190.0f);
            EXPECT_EQ(Layer(0).alphaByte, 0);
            EXPECT_EQ(Slot(Layer(1).spriteSlot).shown, 1);
        }
        if (update == 2) {
            // The first fade step: 255 / 15 is 17.
            EXPECT_EQ(Layer(1).alphaByte, 17);
        }
    }
    EXPECT_EQ(states.front(), cMessageWindow::kSlidingIn);
    EXPECT_EQ(states[15], cMessageWindow::kSlidingIn);
    EXPECT_EQ(states[16], cMessageWindow::kIdle);
    EXPECT_FLOAT_EQ(LayerX(0), 240.0f);
    EXPECT_EQ(Layer(0).alphaByte, 255);
    window->SlideIn();
    EXPECT_EQ(window->state, cMessageWindow::kIdle) << "already in";
}

TEST_F(MessageWindowTest, SlidingOutHidesTheTextsAndPictureAtOnce)
{
    window->SlideIn();
    Updates(17);
    Texts();
    window->SetFrameImage("sys/frame.png");
    ASSERT_EQ(ShownCells(window->text), 5);
    window->SlideOut();
    EXPECT_FALSE(window->visible);
    window->Update();
    EXPECT_EQ(window->state, cMessageWindow::kSlidingOut);
    EXPECT_EQ(ShownCells(window->text), 0);
    EXPECT_EQ(ShownCells(window->name), 0);
    // The picture is hidden in the same update as the texts, while the window images are still
    // opaque and about to slide.
    EXPECT_EQ(Slot(window->picture.layer.spriteSlot).shown, 2);
    EXPECT_EQ(Layer(0).alphaByte, 255);
    // With the update above this makes 17, the same length as a slide in.
    Updates(16);
    EXPECT_EQ(window->state, cMessageWindow::kIdle);
    EXPECT_FLOAT_EQ(LayerX(0), 190.0f);
    EXPECT_EQ(Layer(0).alphaByte, 0);
}

TEST_F(MessageWindowTest, ASlideInDuringASlideOutStartsAfreshFromTransparent)
{
    window->SlideIn();
    Updates(17);
    window->SlideOut();
    // One update starts the slide out and five step it, leaving alpha at 255 - 5 * 17 = 170. The
    // slide in must not carry on from there.
    Updates(6);
    ASSERT_GT(Layer(0).alphaByte, 0);
    window->SlideIn();
    window->Update();
    EXPECT_EQ(Layer(0).alphaByte, 0);
    EXPECT_FLOAT_EQ(LayerX(0), 190.0f);
    Updates(1);
    EXPECT_EQ(Layer(0).alphaByte, 17);
    Updates(15);
    EXPECT_EQ(window->state, cMessageWindow::kIdle);
    EXPECT_EQ(Layer(0).alphaByte, 255);
    EXPECT_FLOAT_EQ(LayerX(0), 240.0f);
}

TEST_F(MessageWindowTest, SetVisibleChangesNothingWhenAlreadySo)
{
    Texts();
    // Hiding the text directly puts it out of step with the window's flag, which shows whether
    // SetVisible acted or returned early.
    window->text.Hide();
    window->SetVisible(false);
    window->text.Update();
    EXPECT_EQ(ShownCells(window->text), 0) << "a hidden text is not shown again";
    window->SetVisible(true);
    EXPECT_EQ(ShownCells(window->text), 5);
    EXPECT_EQ(Slot(Layer(0).spriteSlot).shown, 1);
    // The same check from the other side: the window is already visible, so the name has to stay
    // hidden.
    window->name.Hide();
    window->SetVisible(true);
    EXPECT_EQ(ShownCells(window->name), 0);
    window->SetVisible(false);
    EXPECT_EQ(ShownCells(window->text), 0);
    EXPECT_EQ(Slot(Layer(1).spriteSlot).shown, 2);
}

TEST_F(MessageWindowTest, TheFramePictureComesFromTheSecondArchive)
{
    window->SetFrameImage("sys/frame.png");
    const cCharLayer& picture = window->picture.layer;
    ASSERT_TRUE(picture.HasSprite());
    ASSERT_NE(picture.texture, nullptr);
    EXPECT_EQ(picture.texture->width, 64);
    EXPECT_EQ(window->picture.image, picture.texture);
    const SpriteSlot& slot = Slot(picture.spriteSlot);
    // The picture is placed on the screen itself: x is 0, without the window origin's 240.
    EXPECT_FLOAT_EQ(SlotX(picture.spriteSlot), 0.0f);
    EXPECT_FLOAT_EQ(SlotY(picture.spriteSlot), 357.0f);
    EXPECT_EQ(slot.priority, 4100);
    EXPECT_EQ(slot.shown, 1);
    // The archive index is switched for the load alone and has to be back at 0 afterwards, also
    // after the failed load below, or later loads would read the wrong archive.
    EXPECT_EQ(GetArchive().archiveIndex, 0);

    // A member of the first archive only is not found: the picture is untextured.
    window->SetFrameImage("sys/only_in_first.png");
    EXPECT_TRUE(window->picture.layer.HasSprite());
    EXPECT_EQ(window->picture.layer.texture, nullptr);
    EXPECT_EQ(GetArchive().archiveIndex, 0);
}

TEST_F(MessageWindowTest, ReleasingTheFramePictureGivesItsImageBack)
{
    // Another picture, or the release, frees the one before: no handle stays taken for good.
    window->SetFrameImage("sys/frame.png");
    // Setting the same picture twice must not leave an extra hold: the single release below is
    // enough to unload the image.
    window->SetFrameImage("sys/frame.png");
    window->ReleaseFrameImage();
    EXPECT_FALSE(window->picture.layer.HasSprite());
    EXPECT_EQ(window->picture.image, nullptr);
    EXPECT_EQ(GetTextureManager().Find("sys/frame.png"), nullptr);

    // An image someone else loaded stays with them.
    GetArchive().archiveIndex = 1;
    // Load reads from the archive the index selects, so the index is 1 just for this call.
    TextureHandle* held = GetTextureManager().Load("sys/frame.png");
    GetArchive().archiveIndex = 0;
    ASSERT_NE(held, nullptr);
    window->SetFrameImage("sys/frame.png");
    window->ReleaseFrameImage();
    // The image was loaded before the picture asked for it, so releasing the picture leaves the
    // handle in place.
    EXPECT_EQ(GetTextureManager().Find("sys/frame.png"), held);
}

TEST_F(MessageWindowTest, FreeingTheButtonTexturesReleasesTheImages)
{
    // The slot number is read first because the image pointer is null after the call.
    const int slot = window->buttons[0].image->slot;
    window->FreeButtonTextures();
    EXPECT_FALSE(Layer(0).HasSprite());
    EXPECT_EQ(window->buttons[0].image, nullptr);
    EXPECT_EQ(UseCount(slot), 0);
    EXPECT_EQ(GetTextureManager().Find("sys/MessageWindow.png"), nullptr);
}

} // namespace
