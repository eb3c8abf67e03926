// What the presentation commands put on screen: substitutions in messages, layer images and
// their textures, and what a player gives back when it goes.
#include "graphics/graphics_manager.h"
#include "script_fixture.h"

#include <string>

namespace {

using namespace scripttest;

// Runs short scripts through the presentation commands and inspects what they leave behind:
// message text, layer sprites and texture handles. A test registers its scripts, starts one,
// advances frames and then reads the player, the sprite slots or the texture manager. A trailing
// Wait keeps the player alive for reading, while a trailing End lets it go, so that the test can
// see what it gave back.
class PresentationTest : public ScriptFixture {
protected:
    // The message text that `text` shows with the "@v" value `value`.
    std::string Shown(std::u8string_view text, std::int32_t value)
    {
        Scripts({ { "t", std::u8string(u8"ShowMessage \"") + std::u8string(text) + u8"\"\nWait 9" } });
        Run("t");
        // Set between Run and Frame: Run executes no statement yet, so the value is in place when
        // ShowMessage substitutes it.
        Player()->choiceValue = value;
        Frame();
        return Player()->messageWindow.text.text;
    }
    static int UseCount(const TextureHandle* handle) { return gm().textureSlots[handle->slot].useCount; }
};

TEST_F(PresentationTest, MessagesShowTheChoiceValueAndItsPriceInFullWidthDigits)
{
    EXPECT_EQ(Shown(u8"@v番と@v番", 3), Game(u8"３番と３番"));
    EXPECT_EQ(Shown(u8"@v", -1), Game(u8"０"));
    EXPECT_EQ(Shown(u8"@gＧ", 3), Game(u8"５０００Ｇ"));
    EXPECT_EQ(Shown(u8"@g", 15), Game(u8"０")) << "no price outside the table";
    // The two values follow each other without a gap: １０ for the choice, then ５０００００ as the price
    // of choice 10.
    EXPECT_EQ(Shown(u8"@v@g", 10), Game(u8"１０５０００００"));
}

// "　" is 81 40 and "ァ" 83 40: the byte after them is not the start of an "@v".
TEST_F(PresentationTest, AnAtSignInsideADoubleByteCharacterIsNotAMarker)
{
    EXPECT_EQ(Shown(u8"　vァg", 7), Game(u8"　vァg"));
    EXPECT_EQ(Shown(u8"ァ@v", 7), Game(u8"ァ７"));
}

TEST_F(PresentationTest, ShowingALayerAgainReplacesItsImageButNotItsTweens)
{
    Scripts({ { "t", u8R"(
    SetLayerImage 0 "sys/chara.png"
    ShowLayer 0 "sys/chara.png" 10 10 500
    FadeLayer 0 0 255 40
    ShowLayer 0 "sys/chara2.png" 30 40 600
    Wait 999)" } });
    Run("t");
    Frame();
    const cMenuButton& layer = Player()->layers[0];
    EXPECT_EQ(layer.image, Texture("sys/chara2.png"));
    EXPECT_EQ(Texture("sys/chara.png"), nullptr) << "the old image was given back";
    // The fade was started on the first image, and its 40 frames must outlast the ShowLayer that
    // brings in the second.
    EXPECT_EQ(layer.layer.fadeTween.frames, 40);
    EXPECT_EQ(layer.layer.size[0], 120.0f);
    EXPECT_EQ(Slot(layer.layer.spriteSlot).shown, 1);
    EXPECT_EQ(Slot(layer.layer.spriteSlot).priority, 600);
}

TEST_F(PresentationTest, LayersSharingAnImageKeepItUntilTheLastLetsGo)
{
    Scripts({ { "t", u8R"(
    ShowLayer 0 "sys/chara.png" 0 0 500
    ShowLayer 1 "sys/chara.png" 0 0 500
    ClearLayer 0
    Wait 10
    ClearLayer 1
    Wait 999)" } });
    Run("t");
    Frame();
    TextureHandle* image = Texture("sys/chara.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Player()->layers[1].image, image);
    // Both layers took the image in this frame and ClearLayer 0 gave one use back: 2 - 1 = 1.
    EXPECT_EQ(UseCount(image), 1);
    // Wait 10 holds the script for ten frames after its own, so ClearLayer 1 runs in the eleventh.
    Frames(11);
    EXPECT_EQ(Texture("sys/chara.png"), nullptr);
}

// An idle sky image is held by the scene without a sprite: a script that shows the same image
// and lets it go must not free it.
TEST_F(PresentationTest, ImagesTheSceneHoldsSurviveTheScriptsThatShowThem)
{
    TextureHandle* night = GetTextureManager().Load("sys/bgnight.png");
    ASSERT_NE(night, nullptr);
    // The script takes this image as picture, as layer and as transition mask. One release too
    // many by any of the three would use up the scene's own hold.
    owner->skyTextures[3] = night;
    Scripts({ { "t", u8R"(
    SetPicture "sys/bgnight.png"
    ShowLayer 2 "sys/bgnight.png" 0 0 500
    Transition 0 1 "sys/bgnight.png" 0
    SetPicture "sys/event.png"
    ClearLayer 2
    End)" } });
    Run("t");
    Frames(4);
    ASSERT_EQ(Player(), nullptr);
    EXPECT_EQ(Texture("sys/bgnight.png"), night);
    EXPECT_STREQ(night->name, "sys/bgnight.png");
    EXPECT_EQ(Texture("sys/event.png"), nullptr) << "what the script brought in goes with it";
}

TEST_F(PresentationTest, APlayerThatGoesGivesBackEveryImageAndSprite)
{
    Scripts({ { "t", u8R"(
    SetPicture "sys/event.png"
    ShowLayer 0 "sys/chara.png" 0 0 500
    ShowLayer 9 "sys/chara2.png" 0 0 500
    SetMessageFrame "sys/frame01.png"
    Transition 0 1 "sys/mask.png" 0
    Wait 2
    End)" } });
    // Counted before Run, so that the sprites of the player itself are part of the comparison at
    // the end.
    const int freeSlotsBefore = [] {
        int n = 0;
        for (const SpriteSlot& s : gm().spriteSlots)
            n += s.used ? 0 : 1;
        return n;
    }();
    Run("t");
    Frames(6);
    ASSERT_EQ(Player(), nullptr);
    // The script never names the two window images at the end of the list, yet they have to go
    // with the player too.
    for (const char* name : { "sys/event.png", "sys/chara.png", "sys/chara2.png", "sys/frame01.png",
             "sys/mask.png", "_copy", "sys/MessageWindow.png", "sys/NameWindow.png" })
        EXPECT_EQ(Texture(name), nullptr) << name;
    int freeSlots = 0;
    for (const SpriteSlot& s : gm().spriteSlots)
        freeSlots += s.used ? 0 : 1;
    EXPECT_EQ(freeSlots, freeSlotsBefore);
}

} // namespace
