/*
 * Draws a number with a row of one-digit sprites that share one atlas. Init has to run first,
 * since the other methods work on the cells and digit rectangles it makes. SetValue picks the
 * digits and shows the cells again if the number was shown, while position and origin reach the
 * cells through their offsets.
 */
#include "ui/number_sprite2d.h"

#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"

#include <algorithm>

cNumberSprite2D::~cNumberSprite2D()
{
    ReleaseTextureHandle(atlas);
}

void cNumberSprite2D::Init(int size)
{
    atlas = GetTextureManager().Load(size == 16 ? "sys/num16.png" : "sys/num25.png");
    // At size 25 digit 3 covers x 75 to 100 and y 0 to 25.
    for (int d = 0; d < 10; ++d)
        digitRects[d] = { d * size, 0, (d + 1) * size, size };
    // Narrower than a cell, so neighbours overlap: size 25 steps by 15, size 16 by 9 (9.6 cut
    // off).
    const int step = static_cast<int>(size * 0.6);
    for (int k = 0; k < kCellCount; ++k) {
        cObj2D& cell = cells[k];
        cell.CreateBlank(size, size);
        cell.SetPosition(static_cast<float>(-(k + 1) * step), 0.0f);
        // Before SetUVRect, which divides by the size of the current texture.
        cell.SetTexture(atlas);
        const DigitRect& zero = digitRects[0];
        cell.SetUVRect(zero.x0, zero.y0, zero.x1, zero.y1);
        cell.SetBlendMode(kBlendAlpha);
        cell.Hide();
    }
}

void cNumberSprite2D::SetValue(int v)
{
    value = v;
    int n = std::clamp(v, 0, kMaxValue);
    digits = 0;
    // Ones first: 305 puts 5, 0 and 3 into cells 0 to 2. The body runs at least once, so 0 still
    // shows one digit.
    do {
        const DigitRect& r = digitRects[n % 10];
        cells[digits].SetUVRect(r.x0, r.y0, r.x1, r.y1);
        ++digits;
        n /= 10;
    } while (n > 0);
    const bool wasShown = shown;
    // Hides all cells first; otherwise going from 1000 to 999 would leave the old thousands digit
    // standing.
    Hide();
    if (wasShown)
        Show();
}

void cNumberSprite2D::SetPosition(float x, float y, float z, float w)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    position[3] = w;
    PlaceCells();
}

void cNumberSprite2D::SetOrigin(float x, float y, float z, float w)
{
    origin[0] = x;
    origin[1] = y;
    origin[2] = z;
    origin[3] = w;
    PlaceCells();
}

void cNumberSprite2D::PlaceCells()
{
    for (cObj2D& cell : cells) {
        cell.offset[0] = origin[0] + position[0];
        cell.offset[1] = origin[1] + position[1];
        // The cell keeps its own place in the row; setting it again only makes the new offset take
        // effect.
        cell.SetPosition(cell.position);
    }
}

void cNumberSprite2D::SetColor(std::uint32_t argb)
{
    for (cObj2D& cell : cells)
        cell.SetColor(argb);
}

void cNumberSprite2D::SetPriority(int p)
{
    for (cObj2D& cell : cells)
        cell.SetPriority(p);
}

void cNumberSprite2D::Show()
{
    for (int k = 0; k < digits; ++k)
        cells[k].Show();
    // Set even with no digits yet, so that the first SetValue shows its cells.
    shown = true;
}

void cNumberSprite2D::Hide()
{
    for (cObj2D& cell : cells)
        cell.Hide();
    shown = false;
}
