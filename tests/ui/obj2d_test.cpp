/*
 * Checks that a cObj2D keeps three things in step: its own fields, the sprite slot it draws
 * through and the use count of its texture. Creation takes a slot and one use of the texture,
 * setters write the field and the slot, and Release returns both. Two edge cases differ: without a
 * sprite the setters change nothing, while with a slot freed elsewhere they change the fields and
 * leave the slot alone. Alpha arithmetic is checked closely, since fades depend on its rounding.
 */
#include "graphics/sprite_ops.h"
#include "graphics/sprite_slot.h"
#include "ui/obj2d.h"
#include "ui_fixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using uitest::Member;

class Obj2DTest : public uitest::UiFixture {
protected:
    std::vector<Member> Members() const override
    {
        return { { "sys/a.png", graphicstest::SolidPng(40, 20, 0xFFFFFFFF) },
            { "sys/b.png", graphicstest::SolidPng(8, 8, 0xFF00FF00) } };
    }

    // Loading alone takes no use; the count rises when an object is given the texture.
    TextureHandle* A() { return GetTextureManager().Load("sys/a.png"); }
    TextureHandle* B() { return GetTextureManager().Load("sys/b.png"); }
};

TEST_F(Obj2DTest, OperationsWithoutASpriteChangeNothing)
{
    const std::vector<std::function<void(cObj2D&)>> ops = {
        [](cObj2D& o) { o.SetX(5); },
        [](cObj2D& o) { o.AddY(5); },
        [](cObj2D& o) { o.SetScaleX(3); },
        [](cObj2D& o) { o.AddRotation(30); },
        [](cObj2D& o) { o.SetAlpha(10); },
        [](cObj2D& o) { o.AddAlpha(-50); },
        [](cObj2D& o) { o.SetAlphaRef(3); },
        [](cObj2D& o) { o.SetColor(0x12345678); },
        [](cObj2D& o) { o.SetPriority(77); },
        [](cObj2D& o) { o.SetPosition(1, 2, 3); },
        [](cObj2D& o) { o.Show(); },
        [this](cObj2D& o) { o.SetTexture(A()); },
    };
    for (size_t i = 0; i < ops.size(); ++i) {
        cObj2D o;
        ops[i](o);
        // The sprite is created after the operation, so a value that had been stored too early
        // would show up in the checks below.
        ASSERT_GE(o.CreateBlank(10, 10), 0);
        EXPECT_EQ(o.position[0], 0.0f) << "op " << i;
        EXPECT_EQ(o.position[1], 0.0f) << "op " << i;
        EXPECT_EQ(o.scale[0], 1.0f) << "op " << i;
        EXPECT_EQ(o.rotation, 0.0f) << "op " << i;
        EXPECT_EQ(o.alphaByte, 255) << "op " << i;
        EXPECT_EQ(o.alphaRef, 255) << "op " << i;
        EXPECT_EQ(o.color, 0xFFFFFFFFu) << "op " << i;
        EXPECT_EQ(o.priority, 0) << "op " << i;
        EXPECT_EQ(o.texture, nullptr) << "op " << i;
    }
}

TEST_F(Obj2DTest, CreationFromATextureTakesOneUseAndASecondCreationIsRefused)
{
    TextureHandle* a = A();
    ASSERT_NE(a, nullptr);
    cObj2D o;
    const int slot = o.CreateFromTexture(a);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(UseCount(a->slot), 1);
    EXPECT_EQ(Slot(slot).texture, a->slot);
    EXPECT_EQ(Slot(slot).shown, 1);
    EXPECT_EQ(Slot(slot).blendMode, kBlendOpaque);
    EXPECT_EQ(Slot(slot).width, 40.0f);
    EXPECT_EQ(Slot(slot).height, 20.0f);
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.size[0], 40.0f);

    // The refusal has to leave the first sprite, its texture and both use counts as they were.
    EXPECT_EQ(o.CreateFromTexture(B()), -1);
    EXPECT_EQ(o.spriteSlot, slot);
    EXPECT_EQ(o.texture, a);
    EXPECT_EQ(UseCount(a->slot), 1);
    EXPECT_EQ(UseCount(B()->slot), 0);
}

TEST_F(Obj2DTest, AMissingTextureGivesAnUntexturedQuadOfMinusOne)
{
    cObj2D o;
    const int slot = o.CreateFromTexture(nullptr);
    ASSERT_GE(slot, 0);
    // Without a texture there are no dimensions to take, so both sides are -1. The slot is valid
    // all the same.
    EXPECT_EQ(o.size[0], -1.0f);
    EXPECT_EQ(o.size[1], -1.0f);
    EXPECT_EQ(o.textureSlot, -1);
    EXPECT_EQ(Slot(slot).texture, -1);
}

TEST_F(Obj2DTest, AScreenCoverSpansTheVirtualScreenBlackAndHidden)
{
    // The screen size is set here so that the cover has to take its size from the context.
    GetSystemContext().screenWidth = 800;
    GetSystemContext().screenHeight = 450;
    cObj2D o;
    const int slot = o.CreateScreenCover(11999);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(o.size[0], 800.0f);
    EXPECT_EQ(o.size[1], 450.0f);
    EXPECT_EQ(o.textureSlot, -1);
    EXPECT_EQ(Slot(slot).priority, 11999);
    EXPECT_EQ(Slot(slot).blendMode, kBlendAlpha);
    EXPECT_EQ(o.color, 0xFF000000u);
    EXPECT_FALSE(o.shown);
    EXPECT_EQ(Slot(slot).shown, 2);
}

TEST_F(Obj2DTest, VisibilityFollowsZeroOrNonZero)
{
    cObj2D o;
    const int slot = o.CreateBlank(4, 4);
    o.SetVisible(0.0f);
    EXPECT_FALSE(o.shown);
    EXPECT_EQ(Slot(slot).shown, 2);
    // A fraction counts as visible; cutting 0.5 to an integer would hide the sprite.
    o.SetVisible(0.5f);
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(Slot(slot).shown, 1);
}

TEST_F(Obj2DTest, SetAlphaTakesTheLowByteOfTheTruncatedValue)
{
    // SetAlpha wraps instead of clamping: 256 is 0x100, whose low byte is 0, and -1 has all bits
    // set, giving 255. 1e20 does not fit an int, where a plain cast would be undefined.
    const struct {
        float value;
        int byte;
    } cases[] = { { 255.9f, 255 }, { 256.0f, 0 }, { 128.7f, 128 }, { -1.0f, 255 }, { 1e20f, 255 } };
    for (const auto& c : cases) {
        cObj2D o;
        const int slot = o.CreateBlank(4, 4);
        o.SetAlpha(c.value);
        EXPECT_EQ(o.alphaByte, c.byte) << c.value;
        EXPECT_EQ(Slot(slot).alpha, c.byte) << c.value;
        // Alpha is the top byte of the colour, so field, slot and vertex colours have to agree.
        EXPECT_EQ(o.color >> 24, static_cast<unsigned>(c.byte)) << c.value;
        EXPECT_EQ(Slot(slot).quad()->vertices[3].color >> 24, static_cast<unsigned>(c.byte)) << c.value;
    }
}

// Steps of AddAlpha from a start byte, one result per step.
std::vector<int> AlphaSteps(cObj2D& o, int start, float delta, int steps)
{
    o.SetAlphaByte(static_cast<std::uint8_t>(start));
    std::vector<int> out;
    for (int i = 0; i < steps; ++i) {
        // Each step starts from the byte held after the last one, so rounding adds up over a run.
        o.AddAlpha(delta);
        out.push_back(o.alphaByte);
    }
    return out;
}

TEST_F(Obj2DTest, AddAlphaHoldsWholeBytesRoundedUp)
{
    cObj2D o;
    o.CreateBlank(4, 4);
    // The step is about -4.27: 250.73 rounds up to 251, then 246.73 to 247. Each step thus loses
    // 4, and 30 of them end at 255 - 120 = 135.
    const std::vector<int> down = AlphaSteps(o, 255, -128.0f / 30, 30);
    EXPECT_EQ(down.front(), 251);
    EXPECT_EQ(down[1], 247);
    EXPECT_EQ(down.back(), 135);
    // Upwards the same rounding gains 5 a step, as 139.27 becomes 140. Equal steps up and down
    // therefore do not cancel out.
    const std::vector<int> up = AlphaSteps(o, 135, 128.0f / 30, 3);
    EXPECT_EQ(up, (std::vector<int> { 140, 145, 150 }));
    // Whole steps stay whole: 17 a frame reaches 255 in exactly 15 steps.
    const std::vector<int> fade = AlphaSteps(o, 0, 17.0f, 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(fade[i], 17 * (i + 1)) << "step " << i;
    EXPECT_EQ(AlphaSteps(o, 255, -17.0f, 15).back(), 0);
    EXPECT_FLOAT_EQ(o.Alpha(), 0.0f);
}

TEST_F(Obj2DTest, AddAlphaClampsAtBothEnds)
{
    cObj2D o;
    const int slot = o.CreateBlank(4, 4);
    // Unlike SetAlpha this does not wrap: -290 becomes 0 and 550 becomes 255.
    EXPECT_EQ(AlphaSteps(o, 10, -300.0f, 1).back(), 0);
    EXPECT_EQ(AlphaSteps(o, 250, 300.0f, 1).back(), 255);
    // NaN compares false with any bound, so ordinary range checks would let it through; the
    // expected result is 0.
    EXPECT_EQ(AlphaSteps(o, 250, std::nanf(""), 1).back(), 0);
    EXPECT_EQ(Slot(slot).alpha, 0);
}

TEST_F(Obj2DTest, SetColorKeepsTheHeldAlphaUntilTheNextAlphaOperation)
{
    cObj2D o;
    const int slot = o.CreateBlank(4, 4);
    o.SetColor(0x80102030);
    EXPECT_EQ(Slot(slot).alpha, 128);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Slot(slot).quad()->vertices[i].color, 0x80102030u);
    // The colour's alpha of 0x80 reaches the slot and the vertices, but the held byte stays at
    // 255.
    EXPECT_EQ(o.alphaByte, 255);
    // Adding nothing still writes the held byte back, replacing the 0x80 in the colour with 0xFF.
    o.AddAlpha(0.0f);
    EXPECT_EQ(Slot(slot).alpha, 255);
    EXPECT_EQ(o.color, 0xFF102030u);
}

TEST_F(Obj2DTest, AlphaReferenceAddsTruncatedValuesWithoutClamping)
{
    cObj2D o;
    const int slot = o.CreateBlank(4, 4);
    o.AddAlphaRef(-8.5f);
    // The addend is cut to -8 before adding: 255 - 8 is 247, whereas cutting the sum of 246.5
    // would give 246.
    EXPECT_EQ(o.alphaRef, 247);
    EXPECT_EQ(Slot(slot).alphaRef, 247);
    o.SetAlphaRef(3.9f);
    o.AddAlphaRef(-10.0f);
    // 3.9 is held as 3, and 3 - 10 stays negative.
    EXPECT_EQ(o.alphaRef, -7);
    EXPECT_EQ(Slot(slot).alphaRef, -7);
}

TEST_F(Obj2DTest, MovesScalesAndTurnsThroughTheSlot)
{
    cObj2D o;
    const int slot = o.CreateBlank(4, 4);
    // The offset is set before the move because the slot receives offset plus position: 100 + 10
    // and 50 + 20. The position field itself excludes it.
    o.offset[0] = 100.0f;
    o.offset[1] = 50.0f;
    o.SetPosition(10, 20, 7);
    EXPECT_EQ(SlotX(slot), 110.0f);
    EXPECT_EQ(SlotY(slot), 70.0f);
    EXPECT_EQ(o.position[2], 7.0f);
    o.AddX(-5);
    o.AddY(5);
    EXPECT_EQ(SlotX(slot), 105.0f);
    EXPECT_EQ(SlotY(slot), 75.0f);
    o.SetScaleX(2);
    o.AddScaleY(0.5f);
    EXPECT_EQ(Slot(slot).scaleMatrix.m[0][0], 2.0f);
    EXPECT_EQ(Slot(slot).scaleMatrix.m[1][1], 1.5f);
    o.SetRotation(90);
    o.AddRotation(90);
    EXPECT_EQ(o.rotation, 180.0f);
    // The object counts in degrees and the slot in radians, hence the factor pi / 180.
    EXPECT_FLOAT_EQ(Slot(slot).angle, 180.0f * 0.017453292f);
}

TEST_F(Obj2DTest, TextureUseCountsFollowTheObject)
{
    TextureHandle* a = A();
    TextureHandle* b = B();
    cObj2D o;
    o.CreateFromTexture(a);
    o.SetTexture(a);
    // Setting the texture already in use must not count it twice.
    EXPECT_EQ(UseCount(a->slot), 1);
    o.SetTexture(b);
    EXPECT_EQ(UseCount(a->slot), 0);
    EXPECT_EQ(UseCount(b->slot), 1);
    EXPECT_EQ(Slot(o.spriteSlot).texture, b->slot);
    // The size stays that of the first texture, although the new one is 8 pixels wide.
    EXPECT_EQ(o.size[0], 40.0f);
    o.SetTexture(nullptr);
    EXPECT_EQ(UseCount(b->slot), 0);
    EXPECT_EQ(Slot(o.spriteSlot).texture, -1);

    o.Release();
    const int first = o.CreateFromTexture(a);
    o.Release();
    EXPECT_FALSE(Slot(first).used);
    const int second = o.CreateFromTexture(a);
    // The same slot number comes back, which shows that Release really freed it.
    EXPECT_EQ(second, first);
    o.Release();
    EXPECT_EQ(o.spriteSlot, -1);
    EXPECT_EQ(UseCount(a->slot), 0);
    EXPECT_EQ(UseCount(b->slot), 0);
}

TEST_F(Obj2DTest, TextureCoordinatesComeFromPixelsOfTheCurrentTexture)
{
    cObj2D o;
    o.CreateFromTexture(A());
    o.SetUVRect(10, 5, 20, 15);
    const SpriteVertex* v = Slot(o.spriteSlot).quad()->vertices;
    // Vertex 2 is the top left corner and vertex 1 the bottom right. On the 40 by 20 texture the
    // rectangle gives 10/40, 5/20, 20/40 and 15/20.
    EXPECT_FLOAT_EQ(v[2].u, 0.25f);
    EXPECT_FLOAT_EQ(v[2].v, 0.25f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].v, 0.75f);
    o.SetUVExtent(B());
    // The extent is B's 8 by 8 pixels measured against the current texture: 8/40 and 8/20.
    EXPECT_FLOAT_EQ(v[1].u, 0.2f);
    EXPECT_FLOAT_EQ(v[1].v, 0.4f);

    cObj2D blank;
    blank.CreateBlank(4, 4);
    blank.SetUVRect(1, 1, 2, 2);
    // With no texture to divide by, the coordinates keep their full range.
    EXPECT_EQ(Slot(blank.spriteSlot).quad()->vertices[1].u, 1.0f);
}

TEST_F(Obj2DTest, ASlotFreedBehindTheObjectIsNotWritten)
{
    cObj2D o;
    const int slot = o.CreateBlank(4, 4);
    // The slot is freed without the object's knowledge, so it still holds the old number.
    gm().ReleaseSprite(slot);
    o.SetPosition(30, 40);
    o.SetAlpha(10);
    o.SetPriority(5);
    o.SetRotation(45);
    o.Hide();
    EXPECT_EQ(o.position[0], 30.0f);
    EXPECT_EQ(o.alphaByte, 10);
    EXPECT_EQ(o.priority, 5);
    EXPECT_EQ(SlotX(slot), 0.0f);
    EXPECT_EQ(Slot(slot).alpha, 255);
    // The freed slot's own values, priority -1 and shown 0, must survive the calls, since the slot
    // may go to another sprite.
    EXPECT_EQ(Slot(slot).priority, -1);
    EXPECT_EQ(Slot(slot).angle, 0.0f);
    EXPECT_EQ(Slot(slot).shown, 0);
    o.Release();
    EXPECT_EQ(o.spriteSlot, -1);
}

TEST_F(Obj2DTest, WithEverySlotTakenCreationFailsAndKeepsTheUseCount)
{
    // Fills the whole slot table so that any further creation has to fail.
    for (int i = 0; i < kSpriteSlotCount; ++i)
        CreateSpriteQuad(i, 0, 0, 1, 1, -1);
    TextureHandle* a = A();
    cObj2D o;
    EXPECT_EQ(o.CreateFromTexture(a), -1);
    EXPECT_EQ(o.CreateBlank(2, 2), -1);
    // A failed creation must not leave a use behind, or the texture would count as in use with no
    // object holding it.
    EXPECT_EQ(UseCount(a->slot), 0);
    EXPECT_EQ(o.texture, nullptr);
    o.SetAlpha(3);
    o.Release();
    // Still the default: the object has no sprite, so SetAlpha(3) was ignored and Release had
    // nothing to free.
    EXPECT_EQ(o.alphaByte, 255);
}

} // namespace
