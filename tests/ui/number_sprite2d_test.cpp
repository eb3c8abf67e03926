/*
 * Checks a number display built from a row of digit cells that all draw from one atlas image. Init
 * picks the atlas by size and creates the cells, SetValue chooses each cell's digit, and Show
 * reveals as many cells as the value has digits. Cell 0 holds the ones and higher cells stand
 * further left. Results are mostly read back from the sprite slots, so they reflect what would be
 * drawn.
 */
#include "ui/number_sprite2d.h"
#include "ui_fixture.h"

#include <string>
#include <vector>

namespace {

using uitest::Member;

class NumberSpriteTest : public uitest::UiFixture {
protected:
    std::vector<Member> Members() const override
    {
        // Ten square digits side by side, 25 or 16 pixels each.
        return { { "sys/num25.png", graphicstest::SolidPng(250, 25, 0xFFFFFFFF) },
            { "sys/num16.png", graphicstest::SolidPng(160, 16, 0xFFFFFFFF) } };
    }

    // The digit cell k shows, read back from its texture coordinates (25-pixel atlas).
    static int DigitOf(const cObj2D& cell)
    {
        const float leftU = Slot(cell.spriteSlot).quad()->vertices[2].u;
        // Each digit is a tenth of the atlas wide, so a left edge of 0.3 means 3. Adding 0.5 keeps
        // a float just under 3 from being cut to 2.
        return static_cast<int>(leftU * 10.0f + 0.5f);
    }

    static std::vector<int> ShownCells(const cNumberSprite2D& n)
    {
        std::vector<int> out;
        for (int k = 0; k < cNumberSprite2D::kCellCount; ++k)
            if (Slot(n.cells[k].spriteSlot).shown == 1)
                out.push_back(k);
        return out;
    }
};

TEST_F(NumberSpriteTest, CellsStandOneStepApartLeftOfThePoint)
{
    for (const int size : { 25, 16 }) {
        cNumberSprite2D n;
        n.Init(size);
        ASSERT_NE(n.atlas, nullptr);
        EXPECT_EQ(std::string(n.atlas->name), size == 16 ? "sys/num16.png" : "sys/num25.png");
        // The step is smaller than the cell, so neighbours overlap. At size 25, cell 0 stands at
        // -15 and cell 6 at -105.
        const int step = size == 25 ? 15 : 9;
        for (int k = 0; k < cNumberSprite2D::kCellCount; ++k) {
            const cObj2D& cell = n.cells[k];
            ASSERT_GE(cell.spriteSlot, 0);
            EXPECT_EQ(SlotX(cell.spriteSlot), static_cast<float>(-(k + 1) * step)) << size << " cell " << k;
            EXPECT_EQ(Slot(cell.spriteSlot).width, static_cast<float>(size));
            EXPECT_EQ(Slot(cell.spriteSlot).texture, n.atlas->slot);
            EXPECT_EQ(Slot(cell.spriteSlot).blendMode, kBlendAlpha);
            EXPECT_EQ(Slot(cell.spriteSlot).shown, 2);
            // A right edge at 0.1 means a new cell shows digit 0.
            EXPECT_FLOAT_EQ(Slot(cell.spriteSlot).quad()->vertices[1].u, 0.1f);
        }
        EXPECT_EQ(UseCount(n.atlas->slot), cNumberSprite2D::kCellCount);
    }
}

TEST_F(NumberSpriteTest, ValuesShowTheirDigitsClampedToSevenPlaces)
{
    const struct {
        int value;
        std::vector<int> digits; // ones first
    } cases[] = {
        { 0, { 0 } },
        { 7, { 7 } },
        { 1234567, { 7, 6, 5, 4, 3, 2, 1 } },
        { 1000, { 0, 0, 0, 1 } },
        { -5, { 0 } },
        { 12345678, { 9, 9, 9, 9, 9, 9, 9 } },
    };
    cNumberSprite2D n;
    n.Init(25);
    n.Show();
    for (const auto& c : cases) {
        n.SetValue(c.value);
        // The value is kept as given; clamping affects the digits alone, so -5 stays -5 but shows
        // 0, and 12345678 shows seven nines.
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(n.digits, static_cast<int>(c.digits.size())) << c.value;
        std::vector<int> shown;
        for (int k = 0; k < n.digits; ++k) {
            EXPECT_EQ(DigitOf(n.cells[k]), c.digits[k]) << c.value << " cell " << k;
            shown.push_back(k);
        }
        EXPECT_EQ(ShownCells(n), shown) << c.value;
    }
}

TEST_F(NumberSpriteTest, AShrinkingValueLeavesNoStaleDigit)
{
    cNumberSprite2D n;
    n.Init(25);
    n.SetValue(1000);
    n.Show();
    n.SetValue(7);
    // 1000 lit four cells, so the change to 7 has to hide cells 1 to 3.
    EXPECT_EQ(ShownCells(n), std::vector<int> { 0 });
    EXPECT_EQ(DigitOf(n.cells[0]), 7);
}

TEST_F(NumberSpriteTest, AHiddenDisplayTakesValuesAndShowsThemLater)
{
    cNumberSprite2D n;
    n.Init(25);
    n.SetValue(42);
    EXPECT_TRUE(ShownCells(n).empty());
    // The digits are written even while hidden; cell 1 already holds the tens of 42.
    EXPECT_EQ(DigitOf(n.cells[1]), 4);
    n.Show();
    EXPECT_EQ(ShownCells(n), (std::vector<int> { 0, 1 }));
    n.Hide();
    EXPECT_TRUE(ShownCells(n).empty());
    EXPECT_FALSE(n.shown);
}

TEST_F(NumberSpriteTest, OriginAndPositionMoveEveryCell)
{
    cNumberSprite2D n;
    n.Init(16);
    n.SetOrigin(20, 20);
    n.SetPosition(220, 11);
    for (int k = 0; k < cNumberSprite2D::kCellCount; ++k) {
        // Origin and position add up: 20 + 220 is 240, so cell 0 lands at 231 and cell 6 at 177.
        EXPECT_EQ(SlotX(n.cells[k].spriteSlot), 240.0f - (k + 1) * 9) << k;
        EXPECT_EQ(SlotY(n.cells[k].spriteSlot), 31.0f) << k;
    }
    n.SetColor(0xFF00FF00);
    n.SetPriority(9005);
    EXPECT_EQ(Slot(n.cells[6].spriteSlot).priority, 9005);
    EXPECT_EQ(Slot(n.cells[6].spriteSlot).quad()->vertices[0].color, 0xFF00FF00u);
}

TEST_F(NumberSpriteTest, DestroyingTheDisplayKeepsTheAtlasLoaded)
{
    TextureHandle* atlas = nullptr;
    int firstCell = -1;
    {
        cNumberSprite2D n;
        n.Init(25);
        // Copied out because the display is destroyed at the end of this block and the checks need
        // both afterwards.
        atlas = n.atlas;
        firstCell = n.cells[0].spriteSlot;
    }
    EXPECT_EQ(std::string(atlas->name), "sys/num25.png");
    EXPECT_EQ(UseCount(atlas->slot), 0);
    EXPECT_FALSE(Slot(firstCell).used);
}

// Supplies no images of its own, so the atlas load fails.
class NumberSpriteWithoutAtlasTest : public uitest::UiFixture { };

TEST_F(NumberSpriteWithoutAtlasTest, AMissingAtlasGivesUntexturedCells)
{
    cNumberSprite2D n;
    n.Init(25);
    EXPECT_EQ(n.atlas, nullptr);
    n.SetValue(305);
    n.Show();
    // The cells exist without a texture and still follow the digit count: 305 lights cells 0 to 2
    // and leaves cell 3 hidden.
    EXPECT_EQ(Slot(n.cells[2].spriteSlot).texture, -1);
    EXPECT_EQ(Slot(n.cells[2].spriteSlot).shown, 1);
    EXPECT_EQ(Slot(n.cells[3].spriteSlot).shown, 2);
}

} // namespace
