#pragma once

#include "ui/obj2d.h"

#include <cstdint>

struct TextureHandle;

// A pixel rectangle of one digit in the digit atlas.
struct DigitRect {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
};

// A right-aligned decimal counter of up to seven digits drawn from a digit atlas
// ("sys/num25.png", or "sys/num16.png" for size 16): one row of ten square cells. The ones
// digit stands one step left of the display's point (origin + position), each higher digit
// one step further left.
class cNumberSprite2D {
public:
    static constexpr int kCellCount = 7;
    static constexpr std::int32_t kMaxValue = 9999999;

    cNumberSprite2D() = default;
    // Asks the texture manager to release the atlas (freed only once no sprite uses it), then
    // releases the cells.
    ~cNumberSprite2D();
    cNumberSprite2D(const cNumberSprite2D&) = delete;
    cNumberSprite2D& operator=(const cNumberSprite2D&) = delete;

    // Loads the atlas and makes the seven hidden cells of size x size pixels.
    void Init(int size);
    // Shows `value` clamped to 0..9999999; the stored value keeps what was given.
    void SetValue(int value);
    // Only x and y are used.
    void SetPosition(float x, float y, float z = 0.0f, float w = 1.0f);
    void SetOrigin(float x, float y, float z = 0.0f, float w = 1.0f);
    void SetColor(std::uint32_t argb);
    void SetPriority(int priority);
    // Shows the cells of the current digits.
    void Show();
    void Hide();

    TextureHandle* atlas = nullptr;
    bool shown = false;
    cObj2D cells[kCellCount]; // cell k shows the digit of 10^k
    DigitRect digitRects[10];
    std::int32_t value = 0; // as given
    std::int32_t digits = 0; // of the clamped value; 0 before the first value
    float position[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    float origin[4] = { 0.0f, 0.0f, 0.0f, 1.0f };

private:
    void PlaceCells();
};
