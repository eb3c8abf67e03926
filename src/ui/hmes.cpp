/*
 * Turns a byte string into a grid of glyph cells and reveals them over time. SetText copies the
 * source, clears the old cells and lets LayOutCharacters fill new ones through the virtual
 * MakeGlyph; Layout then turns column and line into positions. Update raises visibleCount and
 * shows the cells below it. Cells are addressed by byte position / 2, so counts and indices follow
 * bytes and not characters, and a cell may be empty; HasGlyph guards against those.
 */
#include "ui/hmes.h"

#include "content/glyph_table.h"
#include "graphics/graphics_manager.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"

#include <cstring>
#include <initializer_list>

namespace {

bool IsLeadByte(unsigned char b)
{
    return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
}

bool IsLineBreak(const unsigned char* s)
{
    // Of the two-character form only the backslash matches; the n is copied on the next pass as a
    // plain byte, so the line advances once.
    return s[0] == '\n' || (s[0] == '\\' && s[1] == 'n');
}

const char* FaceName(int fontFace)
{
    // A face index outside the table falls back to face 0.
    return kFontFaceNames[fontFace >= 0 && fontFace < kFontFaceCount ? fontFace : 0];
}

} // namespace

void cHMes::SetText(const char* source, float x, float y, int newPriority, int newSize, int newInterval,
    std::uint32_t newColor, int newFontFace, int newShadow)
{
    if (!g_graphicsManager.device)
        return;
    // A copy first: the source may be this window's own text.
    unsigned char s[kMaxTextBytes + 2] = {};
    // The copy runs to index 199 so that a lead byte at 198, the last position laid out, still has
    // its trail byte. The array's last byte stays 0 and ends the text.
    for (int i = 0; source && i <= kMaxTextBytes && source[i] != '\0'; ++i)
        s[i] = static_cast<unsigned char>(source[i]);

    ReleaseGlyphs();
    color = newColor;
    size = newSize;
    priority = newPriority;
    interval = newInterval;
    fontFace = newFontFace;
    shadow = newShadow != 0;
    origin[0] = x;
    origin[1] = y;
    cellCount = visibleCount = timer = 0;
    // A fade-in set earlier is dropped here, so an owner that wants one sets it after this call.
    fadeIn = -1;
    std::memset(text, 0, sizeof text);

    // A character, the two-character break and another character take 6 bytes, hence 3 cells; the
    // middle one stays empty but still takes its turn in the reveal.
    cellCount = LayOutCharacters(s) / 2;
    if (interval == 0) {
        visibleCount = cellCount;
        ShowRevealed();
    }
    Layout();
}

// Walks the bytes, giving every double-byte character its cell and copying every byte
// taken into the text; the number of bytes taken.
int cHMes::LayOutCharacters(const unsigned char* s)
{
    int b = 0;
    int column = 0;
    int line = 0;
    while (b < kMaxTextBytes && s[b] != 0) {
        if (IsLeadByte(s[b])) {
            // A lead byte without its trail byte ends the text.
            if (s[b + 1] == 0)
                break;
            const char character[3] = { static_cast<char>(s[b]), static_cast<char>(s[b + 1]), '\0' };
            // Characters start at least two bytes apart, so no two of them share a cell.
            PlaceCharacter(b, character, column, line);
            text[b] = character[0];
            text[b + 1] = character[1];
            ++column;
            b += 2;
            continue;
        }
        if (IsLineBreak(s + b)) {
            ++line;
            column = 0;
        }
        // Single bytes are kept in the text but get no glyph and do not advance the column.
        text[b] = static_cast<char>(s[b]);
        ++b;
    }
    return b;
}

void cHMes::PlaceCharacter(int byteIndex, const char* character, int column, int line)
{
    cGlyphCell& cell = cells[byteIndex / 2];
    // Comes first because it creates the sprites; the window's colour below then replaces any
    // colour that an override gave the glyph.
    MakeGlyph(cell, character);
    for (cCharLayer* layer : { &cell.glyphLayer, &cell.shadowLayer }) {
        layer->offset[0] = glyphOffset[0];
        layer->offset[1] = glyphOffset[1];
    }
    cell.column = static_cast<float>(column);
    cell.line = static_cast<float>(line);
    cell.glyphLayer.SetPriority(priority);
    cell.shadowLayer.SetPriority(priority - 1);
    cell.glyphLayer.SetColor(color);
}

// A glyph texture per character, shared by every window whatever size or face it asks for.
void cHMes::MakeGlyph(cGlyphCell& cell, const char* character)
{
    cTextureManager& textures = GetTextureManager();
    TextureHandle* glyph = textures.Find(character);
    if (!glyph) {
        // With no free texture handle the character is left out and its cell stays empty.
        const int index = textures.FindFreeHandle();
        if (index < 0)
            return;
        glyph = textures.CreateGlyph(g_graphicsManager.device, character, size, FaceName(fontFace), index);
        // A character that cannot be drawn (the full-width space among them) leaves the cell empty.
        if (!glyph)
            return;
    }
    cell.glyph = glyph;
    cell.glyphLayer.CreateFromTexture(glyph);
    cell.glyphLayer.SetBlendMode(kBlendAlpha);
    cell.glyphLayer.Hide();
    if (!shadow)
        return;
    cell.shadowLayer.CreateFromTexture(glyph);
    cell.shadowLayer.SetBlendMode(kBlendAlpha);
    // The shadow is a copy 1.1 times as large, drawn one priority below the glyph.
    cell.shadowLayer.SetScaleX(1.1f);
    cell.shadowLayer.SetScaleY(1.1f);
    cell.shadowLayer.Hide();
}

void cHMes::ShowRevealed()
{
    if (!visible)
        return;
    for (int i = 0; i < visibleCount; ++i) {
        cGlyphCell& cell = cells[i];
        if (cell.HasGlyph() && !cell.glyphLayer.shown)
            cell.ShowLayers();
    }
}

void cHMes::Update()
{
    // With interval 2 two updates raise the timer to 2 and the third reveals a cell. This goes on
    // while the window is hidden; only the showing waits.
    if (timer >= interval) {
        if (visibleCount < cellCount)
            ++visibleCount;
        timer = 0;
    } else {
        ++timer;
    }
    for (int i = 0; i < visibleCount; ++i) {
        cGlyphCell& cell = cells[i];
        if (!cell.HasGlyph())
            continue;
        if (visible && !cell.glyphLayer.shown) {
            cell.ShowLayers();
            // The fade begins in the frame that shows the cell, and Step below already takes its
            // first step.
            if (fadeIn != -1)
                cell.StartFadeIn(fadeIn);
        }
        cell.Step();
    }
}

void cHMes::Layout()
{
    for (cGlyphCell& cell : cells) {
        if (!cell.HasGlyph())
            continue;
        // With size 24 and a column gap of 2 the pitch is 26, so column 3 lies 78 pixels right of
        // the origin.
        const float x = origin[0] + static_cast<float>(size + columnGap) * cell.column;
        const float y = origin[1] + static_cast<float>(size + lineGap) * cell.line;
        cell.glyphLayer.SetPosition(x, y);
        cell.shadowLayer.SetPosition(x, y);
        cell.glyphLayer.SetColor(color);
        cell.shadowLayer.SetColor(shadowColor);
    }
}

void cHMes::Show()
{
    visible = true;
    // Ends the typing at once, so IsComplete is true from here on.
    visibleCount = cellCount;
    for (cGlyphCell& cell : cells) {
        if (!cell.HasGlyph())
            continue;
        cell.glyphLayer.SetAlphaByte(255);
        cell.shadowLayer.SetAlphaByte(255);
        cell.ShowLayers();
    }
}

void cHMes::Hide()
{
    visible = false;
    // Cells revealed after a hide appear without a fade unless the owner sets fadeIn again.
    fadeIn = -1;
    for (cGlyphCell& cell : cells)
        cell.HideLayers();
}

void cHMes::ReleaseGlyphs()
{
    // The text and the counters stay as they are; SetText resets them itself after calling this.
    for (cGlyphCell& cell : cells)
        cell.Release();
}
