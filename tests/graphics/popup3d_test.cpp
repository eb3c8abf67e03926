/*
 * Checks two pop-ups made of 3D quads: a damage number with a fixed set of digit quads, and a text
 * that adds one quad per glyph. Both choose what a quad shows through its uvRect, a cell of a
 * shared image, and on launch give their quads a velocity, an acceleration and an alpha tween. The
 * expected coordinates are worked out from the sizes of the images supplied in SetUp.
 */
#include "content/glyph_table.h"
#include "graphics/popup3d.h"
#include "graphics/texture_manager.h"
#include "graphics_fixture.h"
#include "platform/os/crt_random.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace graphicstest;

class Popup3D : public GraphicsFixture {
protected:
    void SetUp() override
    {
        // The strip holds ten digit cells 25 pixels wide; the font image holds 64 x 62 cells of 19
        // pixels.
        Start({ { "sys/num25.png", SolidPng(250, 25, 0xFFFFFFFF) },
            { "font/font19.png", SolidPng(1216, 1178, 0xFFFFFFFF) } });
    }
    static bool Drawn(const cObj3D& q) { return (q.flags & kDrawnFlag) != 0; }
};

TEST_F(Popup3D, ValuesPickTheirDigitCellsUnitsFirst)
{
    // A negative value is shown as 0, and one with more than seven digits as seven nines.
    struct Case {
        int32_t value;
        std::vector<int> digits; // units first
    } cases[] = { { 0, { 0 } }, { 7, { 7 } }, { 10, { 0, 1 } }, { 1234567, { 7, 6, 5, 4, 3, 2, 1 } },
        { -5, { 0 } }, { 12345678, { 9, 9, 9, 9, 9, 9, 9 } } };
    cDamageNumber3D number;
    number.Init(0);
    number.Show();
    for (const Case& c : cases) {
        number.SetValue(c.value);
        ASSERT_EQ(number.digitCount, static_cast<int>(c.digits.size())) << c.value;
        // The quads beyond the last digit have to be hidden again, as when the seven digits of
        // 1234567 are followed by the single 0 of -5.
        for (int j = 0; j < kDamageDigits; ++j) {
            EXPECT_EQ(Drawn(number.digits[j]), j < number.digitCount) << c.value << " quad " << j;
            if (j < number.digitCount) {
                // Digit 7 covers pixels 175 to 200 of 250, that is 0.7 to 0.8.
                EXPECT_FLOAT_EQ(number.digits[j].uvRect.x, c.digits[j] * 25 / 250.0f)
                    << c.value << " quad " << j;
                EXPECT_FLOAT_EQ(number.digits[j].uvRect.z, (c.digits[j] * 25 + 25) / 250.0f);
            }
        }
    }
    // Quads run from the units up, so higher places lie further left; quad 3 holds the thousands.
    EXPECT_FLOAT_EQ(number.digits[3].localOffset.x, -13.5f);
    EXPECT_FLOAT_EQ(number.digits[0].scale.x, 0.3f);
}

TEST_F(Popup3D, ANumberStaysHiddenUntilShown)
{
    cDamageNumber3D number;
    number.Init(0);
    for (const cObj3D& q : number.digits)
        EXPECT_FALSE(Drawn(q));
    // Setting a value on a hidden number must not reveal its quads; Show then reveals just the
    // three that 345 needs.
    number.SetValue(345);
    for (const cObj3D& q : number.digits)
        EXPECT_FALSE(Drawn(q));
    number.Show();
    for (int j = 0; j < kDamageDigits; ++j)
        EXPECT_EQ(Drawn(number.digits[j]), j < 3);
}

TEST_F(Popup3D, LaunchesDrawTheirVelocityXThenYThenZ)
{
    // The generator is seeded twice: the first run notes the three raw numbers, the second hands
    // the same ones to Launch. Nothing between the second seed and Launch may draw a number.
    plat::CrtSrand(1234);
    float expected[3];
    for (float& e : expected)
        e = static_cast<float>(plat::CrtRand());
    plat::CrtSrand(1234);
    cDamageNumber3D number;
    number.Init(0);
    number.basePosition = { 1, 2, 3, 1 };
    number.Launch();
    // All quads share one velocity, so the digits stay together in flight. x and z lie between -3
    // and 3, y between 3 and 9.
    for (const cObj3D& q : number.digits) {
        EXPECT_FLOAT_EQ(q.launchVelocity.x, static_cast<float>(-3 + 6 * expected[0] / 32767.0));
        EXPECT_FLOAT_EQ(q.launchVelocity.y, static_cast<float>(3 + 6 * expected[1] / 32767.0));
        EXPECT_FLOAT_EQ(q.launchVelocity.z, static_cast<float>(-3 + 6 * expected[2] / 32767.0));
        EXPECT_FLOAT_EQ(q.launchAcceleration.y, -30.8f);
        EXPECT_NE(q.launchTime, 0u);
        EXPECT_FLOAT_EQ(q.positionOffset.y, 2.0f);
        EXPECT_EQ(q.tweens[cObj3D::kTweenAlpha].delay, 20);
        EXPECT_EQ(q.tweens[cObj3D::kTweenAlpha].total, 30);
    }
}

TEST_F(Popup3D, TheDigitStripIsHeldWhileTheNumberLives)
{
    // The inner scope ends the number's life, and the use it held on the texture has to end with
    // it.
    int slot = -1;
    {
        cDamageNumber3D number;
        number.Init(0);
        ASSERT_NE(number.texture, nullptr);
        slot = number.texture->slot;
        EXPECT_EQ(gm().textureSlots[slot].useCount, 1);
    }
    EXPECT_EQ(gm().textureSlots[slot].useCount, 0);
    EXPECT_EQ(GetTextureManager().Find("sys/num25.png"), nullptr);
}

TEST_F(Popup3D, TextMakesAGlyphPerDoubleByteCharacterAndAppends)
{
    cTextPopup3D text;
    // The single-byte characters, the space and the line break give no glyph and take no room, so
    // the second glyph is one step of 1.95 along. Half the row, 2 * 1.95 / 2, is the offset that
    // centres it.
    text.SetText("a\x83\x4E b\n\x88\xEA");
    ASSERT_EQ(text.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(text.glyphs[1]->localOffset.x, 1.95f);
    EXPECT_FLOAT_EQ(text.rowOffset.x, -1.95f);
    int row = FindGlyphRow("\x88\xEA");
    ASSERT_GE(row, 0);
    EXPECT_FLOAT_EQ(text.glyphs[1]->uvRect.x, kGlyphTable[row].column * 19 / 1216.0f);
    EXPECT_FLOAT_EQ(text.glyphs[1]->uvRect.y, kGlyphTable[row].row * 19 / 1178.0f);

    // A second SetText adds to the row, which now has three glyphs and is centred by -2.925.
    text.SetText("\x83\x4E");
    EXPECT_EQ(text.glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(text.glyphs[2]->localOffset.x, 3.9f);
    EXPECT_FLOAT_EQ(text.rowOffset.x, 3 * 1.95f * -0.5f);

    text.SetPosition({ 10, 5, 0, 1 });
    EXPECT_FLOAT_EQ(text.glyphs[0]->positionOffset.x, 10 - 2.925f);
    EXPECT_FLOAT_EQ(text.glyphs[0]->positionOffset.y, 5.0f);
}

TEST_F(Popup3D, UnknownCharactersShowTheFirstCellAndALoneLeadByteEndsTheText)
{
    cTextPopup3D text;
    text.SetText("\xFE\xFE");
    ASSERT_EQ(text.glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(text.glyphs[0]->uvRect.x, kGlyphTable[0].column * 19 / 1216.0f);
    // Exactly sized: nothing past the NUL may be read.
    std::vector<char> cut { '\x83', '\x4E', '\x83', '\0' };
    // Without this the new glyph would join the one already there.
    text.Clear();
    text.SetText(cut.data());
    // The last 0x83 has no second byte; taking the pair would step over the NUL and read on.
    EXPECT_EQ(text.glyphs.size(), 1u);
}

TEST_F(Popup3D, ShowAndHideOnlyActOnAChange)
{
    cTextPopup3D text;
    text.SetText("\x83\x4E\x83\x4E");
    // Cleared behind the pop-up's back, to tell whether Show touches the glyphs.
    text.glyphs[0]->flags &= ~kDrawnFlag;
    text.Show(); // already shown: glyph 0 stays as it is
    EXPECT_FALSE(Drawn(*text.glyphs[0]));
    text.Hide();
    EXPECT_FALSE(Drawn(*text.glyphs[1]));
    text.Hide();
    text.Show();
    EXPECT_TRUE(Drawn(*text.glyphs[0]));
    EXPECT_TRUE(Drawn(*text.glyphs[1]));
    text.Clear();
    EXPECT_TRUE(text.glyphs.empty());
    // Clear drops the glyphs but leaves the pop-up in its shown state.
    EXPECT_EQ(text.shown, 1);
}

TEST_F(Popup3D, TextDriftsUpAfterFortyFrames)
{
    cTextPopup3D text;
    text.SetText("\x83\x4E");
    text.SetPosition({ 0, 3, 0, 1 });
    text.Launch();
    const cObj3D& q = *text.glyphs[0];
    // Unlike the damage number, the text rises straight up at a steady speed, with nothing random
    // and no fall.
    EXPECT_FLOAT_EQ(q.launchVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(q.launchVelocity.y, 0.2f);
    EXPECT_FLOAT_EQ(q.launchAcceleration.y, 0.0f);
    EXPECT_EQ(q.tweens[cObj3D::kTweenAlpha].delay, 40);
    EXPECT_FLOAT_EQ(q.positionOffset.y, 3.0f);
}

} // namespace
