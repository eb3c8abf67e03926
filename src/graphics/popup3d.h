#pragma once

#include "graphics/obj3d.h"
#include "graphics/texture_handle.h"
#include "platform/d3dx/math.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int kDamageDigits = 7;
inline constexpr int32_t kDamageNumberMax = 9999999;

// A value of up to seven digits cut from the digit strip "sys/num25.png", one 3D quad per
// digit (quad j shows the j-th digit from the units), launched on a random ballistic flight
// that fades out. The owner updates the quads every frame.
class cDamageNumber3D {
public:
    cDamageNumber3D() = default;
    ~cDamageNumber3D();
    cDamageNumber3D(const cDamageNumber3D&) = delete;
    cDamageNumber3D& operator=(const cDamageNumber3D&) = delete;

    // Takes the strip (its use count raised while held) and makes the seven quads, hidden.
    void Init(int unused);
    void SetColor(uint32_t argb);
    // Clamped to 0 .. 9 999 999; the used quads show again only while shown.
    void SetValue(int32_t value);
    void Show();
    void Launch();

    TextureHandle* texture = nullptr;
    dx::Vec4 velocitySpread { 0, 0, 0, 1 };
    dx::Vec4 velocityMinimum { 0, 0, 0, 1 };
    dx::Vec4 acceleration { 0, 0, 0, 1 };
    uint8_t shown = 0;
    cObj3D digits[kDamageDigits];
    int32_t digitCells[10][4] = {};
    int32_t digitCount = 0;
    dx::Vec4 basePosition { 0, 0, 0, 1 };

private:
    void ShowCell(cObj3D& quad, int digit);
};

// A line of Shift-JIS text in the 3D scene, one quad per double-byte character cut from the
// 19-pixel glyph atlas; it stays where its owner puts it, or is launched on a slow fading
// drift upwards.
class cTextPopup3D {
public:
    cTextPopup3D() = default;
    ~cTextPopup3D();
    cTextPopup3D(const cTextPopup3D&) = delete;
    cTextPopup3D& operator=(const cTextPopup3D&) = delete;

    // Appends a glyph for every double-byte character of the text; single bytes make none.
    void SetText(const char* text);
    void AddGlyph(const char* character, int spacing, float glyphScale);
    void SetPosition(const dx::Vec4& at);
    void SetColor(uint32_t argb);
    void Show();
    void Hide();
    // Deletes every glyph; shown and the row offset stay.
    void Clear();
    void Launch();

    TextureHandle* texture = nullptr;
    dx::Vec4 velocitySpread { 0, 0, 0, 1 };
    dx::Vec4 velocityMinimum { 0, 0, 0, 1 };
    dx::Vec4 acceleration { 0, 0, 0, 1 };
    std::vector<std::unique_ptr<cObj3D>> glyphs;
    dx::Vec4 position { 0, 0, 0, 1 };
    dx::Vec4 rowOffset { 0, 0, 0, 1 };
    uint8_t shown = 0;

private:
    dx::Vec4 RowPosition() const;
};
