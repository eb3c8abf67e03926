/*
 * Drives the quest banner through its cycle and checks what reaches the sprite slots and the sound
 * log. LoadImages prepares three layers, a backdrop, a band and a message; ShowBanner picks image,
 * colour and jingle and moves the state to requested; repeated Update calls then carry it back to
 * idle. A new request takes effect only from idle, so tests that show several banners run each one
 * to its end first.
 */
#include "ui/battle_info.h"
#include "window_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using graphicstest::SolidPng;
using uitest::Member;

const std::string kClearJingle = "se/game_kagemusica_9_jingle01.ogg";
const std::string kFailJingle = "se/game_kagemusica_9_jingle08.ogg";

class BattleInfoTest : public uitest::WindowFixture {
protected:
    std::vector<Member> Images() const override
    {
        return { { "sys/battleInfo.png", SolidPng(1280, 160, 0xFFFFFFFF) },
            { "sys/battlemesQuestStart.png", SolidPng(640, 96, 0xFFFFFFFF) },
            { "sys/battlemesQuestClear.png", SolidPng(600, 80, 0xFFFFFFFF) },
            { "sys/battlemesQuestFailed.png", SolidPng(500, 90, 0xFFFFFFFF) } };
    }
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The base fixture is set up before the banner loads anything; TearDown destroys the
        // banner before the base is taken down.
        banner->LoadImages();
    }
    void TearDown() override
    {
        banner.reset();
        WindowFixture::TearDown();
    }

    // Updates until the banner is idle again; their count, or -1.
    int RunToIdle(int limit = 400)
    {
        // The state is read after each update, so the result includes the update that reached
        // idle. The limit turns a banner that gets stuck into -1 instead of an endless loop.
        for (int n = 1; n <= limit; ++n) {
            banner->Update();
            if (banner->state == cBattleInfo::kIdle)
                return n;
        }
        return -1;
    }

    const SpriteSlot& Message() const { return Slot(banner->message.spriteSlot); }
    float BandX() const { return SlotX(banner->band.spriteSlot); }

    // Built together with the fixture object, before SetUp runs, and held by pointer so that
    // TearDown can destroy it early.
    std::unique_ptr<cBattleInfo> banner = std::make_unique<cBattleInfo>();
};

TEST_F(BattleInfoTest, LoadingBuildsTheHiddenLayersCentred)
{
    // Centring is about (640, 360). The band gives 640 - 1280 / 2 = 0 and 360 - 160 / 2 = 280; the
    // message gives 640 - 640 / 2 = 320 and 360 - 96 / 2 = 312.
    EXPECT_FLOAT_EQ(BandX(), 0.0f);
    EXPECT_FLOAT_EQ(SlotY(banner->band.spriteSlot), 280.0f);
    EXPECT_FLOAT_EQ(SlotX(banner->message.spriteSlot), 320.0f);
    EXPECT_FLOAT_EQ(SlotY(banner->message.spriteSlot), 312.0f);
    const SpriteSlot& backdrop = Slot(banner->backdrop.spriteSlot);
    EXPECT_EQ(backdrop.width, 1280.0f);
    EXPECT_EQ(backdrop.priority, 11999);
    EXPECT_EQ(Slot(banner->band.spriteSlot).priority, 12000);
    EXPECT_EQ(Message().priority, 12001);
    // A slot value of 2 means hidden; a displayed layer has 1.
    for (const cCharLayer* layer : { &banner->backdrop, &banner->band, &banner->message })
        EXPECT_EQ(Slot(layer->spriteSlot).shown, 2);
}

TEST_F(BattleInfoTest, EachKindShowsItsImageInItsColourWithItsJingle)
{
    struct Case {
        int kind;
        int width, height;
        std::uint32_t color;
        std::vector<std::string> sounds;
    };
    // The start banner comes again at the end to prove that size, colour and silence return after
    // the other kinds have changed them.
    const Case cases[] = {
        { cBattleInfo::kQuestStart, 640, 96, 0xFFFFFFFFu, {} },
        { cBattleInfo::kQuestCleared, 600, 80, 0xFFFFFF00u, { kClearJingle } },
        { cBattleInfo::kQuestFailed, 500, 90, 0xFFFF0000u, { kFailJingle } },
        { cBattleInfo::kQuestStart, 640, 96, 0xFFFFFFFFu, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        banner->ShowBanner(c.kind);
        EXPECT_EQ(banner->state, cBattleInfo::kRequested);
        // The first image is not a message, so the kinds index the array from 1.
        EXPECT_EQ(banner->message.texture, banner->images[1 + c.kind]);
        EXPECT_EQ(Message().width, static_cast<float>(c.width));
        EXPECT_EQ(Message().height, static_cast<float>(c.height));
        // The right edge must still map to the full texture after the quad has been resized for a
        // different image.
        EXPECT_EQ(Message().quad()->vertices[1].u, 1.0f);
        EXPECT_FLOAT_EQ(banner->homes[1][0], 640.0f - c.width / 2);
        EXPECT_FLOAT_EQ(banner->homes[1][1], 360.0f - c.height / 2);
        EXPECT_EQ(Message().quad()->vertices[0].color, c.color);
        EXPECT_EQ(TakeSounds(), c.sounds);
        // Needed before the next case, whose request would otherwise be dropped.
        EXPECT_NE(RunToIdle(), -1);
    }
}

TEST_F(BattleInfoTest, ARequestWhileABannerRunsIsDropped)
{
    banner->ShowBanner(cBattleInfo::kQuestStart);
    // Forty updates land while the message is on screen, well before the banner goes idle at
    // update 126.
    for (int i = 0; i < 40; ++i)
        banner->Update();
    banner->ShowBanner(cBattleInfo::kQuestCleared);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(banner->message.texture, banner->images[1]);
    RunToIdle();
    banner->ShowBanner(cBattleInfo::kQuestCleared);
    EXPECT_EQ(TakeSounds(), std::vector<std::string> { kClearJingle });
    EXPECT_EQ(banner->message.texture, banner->images[2]);
}

TEST_F(BattleInfoTest, TheSequenceRunsBandInMessageInHoldMessageOutBandOut)
{
    banner->ShowBanner(cBattleInfo::kQuestStart);
    std::vector<int> stateChanges; // the update at which each state began
    int state = banner->state;
    std::vector<float> bandXs;
    for (int update = 1; update <= 200 && banner->state != cBattleInfo::kIdle; ++update) {
        banner->Update();
        bandXs.push_back(BandX());
        if (banner->state != state)
            stateChanges.push_back(update);
        state = banner->state;
    }
    // Each slide takes 15 frames and one more to be seen at rest; the message holds until the
    // 62nd frame at rest.
    EXPECT_EQ(stateChanges, (std::vector<int> { 1, 17, 94, 110, 126 }));
    // The band enters from the right, rests at 0 from update 16, and leaves on the left.
    EXPECT_FLOAT_EQ(bandXs.front(), 450.0f);
    EXPECT_FLOAT_EQ(bandXs[15], 0.0f);
    EXPECT_FLOAT_EQ(bandXs.back(), -450.0f);
    EXPECT_EQ(banner->backdrop.alphaByte, 0);
    EXPECT_EQ(banner->band.alphaByte, 0);
    EXPECT_EQ(banner->message.alphaByte, 0);
    EXPECT_EQ(Slot(banner->band.spriteSlot).shown, 1) << "the layers stay shown at alpha 0";
}

TEST_F(BattleInfoTest, TheMessageArrivesFromTheRightAndHoldsAtFullAlphaWithTheBackdropHalfDark)
{
    banner->ShowBanner(cBattleInfo::kQuestStart);
    // Update 17 is the one that enters the message state, so the message is seen at its starting
    // offset, 320 + 50 = 370. Sixteen more updates bring it to rest.
    for (int i = 0; i < 17; ++i)
        banner->Update();
    EXPECT_EQ(banner->state, cBattleInfo::kMessageIn);
    EXPECT_FLOAT_EQ(SlotX(banner->message.spriteSlot), 370.0f);
    EXPECT_EQ(Message().shown, 1);
    EXPECT_EQ(banner->backdrop.alphaByte, 128);
    for (int i = 0; i < 16; ++i)
        banner->Update();
    EXPECT_FLOAT_EQ(SlotX(banner->message.spriteSlot), 320.0f);
    EXPECT_EQ(banner->message.alphaByte, 255);
}

TEST_F(BattleInfoTest, StartingTwiceKeepsTheStartImageAndSize)
{
    banner->ShowBanner(cBattleInfo::kQuestStart);
    RunToIdle();
    const int slot = banner->images[1]->slot;
    const int uses = UseCount(slot);
    banner->ShowBanner(cBattleInfo::kQuestStart);
    // Showing the same image again must not leave an extra use on its texture slot, or the count
    // would grow with each banner.
    EXPECT_EQ(UseCount(slot), uses);
    EXPECT_EQ(Message().width, 640.0f);
}

// Missing message images leave the message untextured; the banner runs the same.
class BattleInfoWithoutImagesTest : public BattleInfoTest {
protected:
    std::vector<Member> Images() const override
    {
        // The cleared and failed images are left out, while the start image stays so that recovery
        // can be tested in the same run.
        return { { "sys/battleInfo.png", SolidPng(1280, 160, 0xFFFFFFFF) },
            { "sys/battlemesQuestStart.png", SolidPng(640, 96, 0xFFFFFFFF) } };
    }
};

TEST_F(BattleInfoWithoutImagesTest, AMissingImageGivesAnUntexturedMessage)
{
    banner->ShowBanner(cBattleInfo::kQuestCleared);
    EXPECT_EQ(banner->message.texture, nullptr);
    EXPECT_EQ(Message().texture, -1);
    EXPECT_EQ(TakeSounds(), std::vector<std::string> { kClearJingle });
    // The same length as with an image: the timing does not depend on the texture.
    EXPECT_EQ(RunToIdle(), 126);
    banner->ShowBanner(cBattleInfo::kQuestStart);
    // An untextured banner must not affect the next one, which gets its texture and width back.
    EXPECT_EQ(banner->message.texture, banner->images[1]);
    EXPECT_EQ(Message().width, 640.0f);
}

} // namespace
