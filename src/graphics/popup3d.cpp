/*
 * Builds floating numbers and short texts in the 3D scene out of textured quads, one per
 * character. Both kinds cut their cells from a texture, lay the quads out in a row through local
 * offsets, and launch the whole row with one shared velocity and a delayed fade. The damage number
 * reuses a fixed set of quads that are shown or hidden as the value needs, while the text creates
 * quads as it grows.
 */
#include "graphics/popup3d.h"

#include "content/glyph_table.h"
#include "graphics/graphics_manager.h"
#include "graphics/model_data.h"
#include "graphics/texture_manager.h"
#include "platform/os/crt_random.h"

#include <algorithm>

namespace {

constexpr int kGlyphCell = 19;
constexpr int kDigitCell = 25;

void SetQuadColor(cObj3D& quad, uint32_t argb)
{
    quad.color = argb;
    // The top byte is the alpha: 0x80FFFFFF gives 128.
    quad.SetAlpha(static_cast<int>(argb >> 24));
}

void SetDrawn(cObj3D& quad, bool drawn)
{
    quad.flags = drawn ? (quad.flags | kDrawnFlag) : (quad.flags & ~kDrawnFlag);
}

// The texture rectangle of a pixel cell of the handle's texture.
void SetCell(cObj3D& quad, const TextureHandle& handle, int left, int top, int right, int bottom)
{
    float w = static_cast<float>(handle.width), h = static_cast<float>(handle.height);
    // Pixels become fractions of the texture: in a texture 250 wide, a cell from 25 to 50 gets u
    // from 0.1 to 0.2.
    quad.SetUVRect(left / w, top / h, right / w, bottom / h);
}

bool Loaded(const TextureHandle* handle)
{
    // A zero width or height would make SetCell divide by zero.
    return handle && handle->width > 0 && handle->height > 0;
}

// minimum + spread x rand / 32767 per axis, drawn for x, then y, then z.
dx::Vec4 RandomVelocity(const dx::Vec4& minimum, const dx::Vec4& spread)
{
    dx::Vec4 v { 0, 0, 0, 1 };
    v.x = static_cast<float>(minimum.x + spread.x * plat::CrtRand() / 32767.0);
    v.y = static_cast<float>(minimum.y + spread.y * plat::CrtRand() / 32767.0);
    v.z = static_cast<float>(minimum.z + spread.z * plat::CrtRand() / 32767.0);
    return v;
}

// Sends the quad off from `from`, opaque for `delay` frames, then fading over 30.
void LaunchQuad(
    cObj3D& quad, const dx::Vec4& from, const dx::Vec4& velocity, const dx::Vec4& acceleration, int delay)
{
    quad.positionOffset = from;
    quad.Launch(velocity, acceleration);
    cTween& fade = quad.tweens[cObj3D::kTweenAlpha];
    // The fade starts from the alpha the quad has at this moment, so a colour meant for the flight
    // must be set before the launch.
    fade.SetPath({ quad.colorFloat.w, 0, 0, 1 }, { 0, 0, 0, 1 }, 30, 0);
    fade.delay = delay;
}

bool IsLeadByte(unsigned char c)
{
    // The gap from 0xA0 to 0xDF is left out because Shift-JIS uses it for single-byte characters
    // such as half-width katakana.
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}

} // namespace

cDamageNumber3D::~cDamageNumber3D()
{
    ReleaseModelTexture(texture);
}

void cDamageNumber3D::Init(int)
{
    texture = GetTextureManager().Load("sys/num25.png");
    AddTextureRef(texture);
    for (int d = 0; d < 10; ++d) {
        // The digits lie side by side in one row: digit 3 takes x from 75 to 100 and y from 0 to
        // 25.
        digitCells[d][0] = kDigitCell * d;
        digitCells[d][1] = 0;
        digitCells[d][2] = kDigitCell * d + kDigitCell;
        digitCells[d][3] = kDigitCell;
    }
    for (int j = 0; j < kDamageDigits; ++j) {
        cObj3D& quad = digits[j];
        quad.Create(g_graphicsManager.device);
        quad.SetSize(kDigitCell, kDigitCell);
        // Quad 0 holds the units, so higher digits step to the left: quad 2 sits at -9.
        quad.localOffset = { -4.5f * j, 0, 0, 1 };
        // Set directly: taking the strip through SetTexture would size the quad to it.
        quad.texture = texture;
        if (Loaded(texture))
            ShowCell(quad, 0);
        quad.scale = { 0.3f, 0.3f, 0, 1 };
        SetDrawn(quad, false);
    }
}

void cDamageNumber3D::ShowCell(cObj3D& quad, int digit)
{
    const int32_t* c = digitCells[digit];
    SetCell(quad, *texture, c[0], c[1], c[2], c[3]);
}

void cDamageNumber3D::SetColor(uint32_t argb)
{
    for (cObj3D& quad : digits)
        SetQuadColor(quad, argb);
}

void cDamageNumber3D::SetValue(int32_t value)
{
    value = std::clamp(value, 0, kDamageNumberMax);
    digitCount = 1;
    // Starting from one digit makes 0 show as "0". For 305 the rest goes 30, 3, 0, which counts
    // three digits.
    for (int32_t rest = value / 10; rest > 0; rest /= 10)
        ++digitCount;
    int32_t rest = value;
    // Digits are peeled off from the units: 305 puts 5, 0 and 3 into quads 0, 1 and 2.
    for (int j = 0; j < digitCount; ++j, rest /= 10)
        if (digits[j].texture)
            ShowCell(digits[j], rest % 10);
    // Runs over all seven quads so that a shorter value hides the digits left from a longer one.
    for (int j = 0; j < kDamageDigits; ++j)
        SetDrawn(digits[j], shown && j < digitCount);
}

void cDamageNumber3D::Show()
{
    for (int j = 0; j < digitCount; ++j)
        SetDrawn(digits[j], true);
    // Before the first SetValue the count is 0 and no quad appears, but this flag lets that
    // SetValue show its digits.
    shown = 1;
}

void cDamageNumber3D::Launch()
{
    velocitySpread = { 6, 6, 6, 1 };
    velocityMinimum = { -3, 3, -3, 1 };
    acceleration = { 0, -30.8f, 0, 1 };
    // Drawn once for the whole number so the digits fly together: x and z from -3 to 3, y from 3
    // to 9.
    dx::Vec4 v = RandomVelocity(velocityMinimum, velocitySpread);
    for (cObj3D& quad : digits)
        LaunchQuad(quad, basePosition, v, acceleration, 20);
}

cTextPopup3D::~cTextPopup3D()
{
    Clear();
}

void cTextPopup3D::SetText(const char* text)
{
    texture = GetTextureManager().Load("font/font19.png");
    // A null text makes no glyphs. Single bytes are skipped without leaving a gap, since the
    // spacing follows the glyph count.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p;) {
        if (!IsLeadByte(*p)) {
            ++p;
            continue;
        }
        // A lead byte at the very end has no character to make.
        if (!p[1])
            break;
        const char character[3] = { static_cast<char>(p[0]), static_cast<char>(p[1]), '\0' };
        AddGlyph(character, 13, 0.15f);
        p += 2;
    }
    shown = 1;
    // Centres the row: 13 x 0.15 = 1.95 is the step between glyphs, so four glyphs shift it by
    // -3.9. The quads take up this offset at the next SetPosition or Launch.
    rowOffset.x = static_cast<float>(glyphs.size()) * 1.95f * -0.5f;
}

void cTextPopup3D::AddGlyph(const char* character, int spacing, float glyphScale)
{
    // A character not in the table falls back to row 0, so the index stays valid.
    int row = std::max(FindGlyphRow(character), 0);
    int x = kGlyphTable[row].column * kGlyphCell;
    int y = kGlyphTable[row].row * kGlyphCell;
    // Read before the new quad is added, which puts the first glyph at offset 0.
    float i = static_cast<float>(glyphs.size());
    cObj3D& quad = *glyphs.emplace_back(std::make_unique<cObj3D>());
    quad.Create(g_graphicsManager.device);
    quad.SetSize(kGlyphCell, kGlyphCell);
    quad.localOffset = { spacing * glyphScale * i, 0, 0, 1 };
    quad.texture = texture;
    if (Loaded(texture))
        SetCell(quad, *texture, x, y, x + kGlyphCell, y + kGlyphCell);
    quad.scale = { glyphScale, glyphScale, 0, 1 };
    SetDrawn(quad, true);
}

dx::Vec4 cTextPopup3D::RowPosition() const
{
    return { position.x + rowOffset.x, position.y + rowOffset.y, position.z + rowOffset.z, position.w };
}

void cTextPopup3D::SetPosition(const dx::Vec4& at)
{
    position = at;
    for (auto& quad : glyphs)
        quad->positionOffset = RowPosition();
}

void cTextPopup3D::SetColor(uint32_t argb)
{
    for (auto& quad : glyphs)
        SetQuadColor(*quad, argb);
}

void cTextPopup3D::Show()
{
    // A repeated call does nothing, so glyphs hidden one by one stay hidden while the row counts
    // as shown.
    if (shown)
        return;
    for (auto& quad : glyphs)
        SetDrawn(*quad, true);
    shown = 1;
}

void cTextPopup3D::Hide()
{
    if (!shown)
        return;
    for (auto& quad : glyphs)
        SetDrawn(*quad, false);
    shown = 0;
}

void cTextPopup3D::Clear()
{
    glyphs.clear();
}

void cTextPopup3D::Launch()
{
    velocitySpread = { 0, 0, 0, 1 };
    velocityMinimum = { 0, 0.2f, 0, 1 };
    acceleration.y = 0;
    // The spread is zero, so the velocity is exactly 0.2 upwards, yet three numbers are still
    // taken from the shared generator.
    dx::Vec4 v = RandomVelocity(velocityMinimum, velocitySpread);
    // Opaque for 40 frames and then fading over 30, the text is gone after about 70.
    for (auto& quad : glyphs)
        LaunchQuad(*quad, RowPosition(), v, acceleration, 40);
}
