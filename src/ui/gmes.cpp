#include "ui/gmes.h"

#include "content/glyph_table.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"

void cGMes::SetText(const char* source, float x, float y, int newPriority, int newSize, int newInterval,
    std::uint32_t newColor, int newFontFace, int newShadow)
{
    cHMes::SetText(source, x, y, newPriority, newSize, newInterval, newColor, newFontFace, 0);
}

// A blank square of the atlas's glyph size showing the character's atlas cell; a character
// the table lacks shows the glyph of row 0.
void cGMes::MakeGlyph(cGlyphCell& cell, const char* character)
{
    const bool small = size == kSmallGlyphSize;
    const int s = small ? kSmallGlyphSize : kLargeGlyphSize;
    TextureHandle* atlas = GetTextureManager().Load(small ? "font/font19.png" : "font/font25.png");
    const int row = FindGlyphRow(character);
    const GlyphEntry& entry = kGlyphTable[row < 0 ? 0 : row];
    cCharLayer& layer = cell.glyphLayer;
    layer.CreateBlank(s, s);
    layer.SetTexture(atlas);
    layer.SetUVRect(entry.column * s, entry.row * s, (entry.column + 1) * s, (entry.row + 1) * s);
    layer.SetColor(0xFFFFFFFFu);
    layer.SetBlendMode(kBlendAlpha);
    layer.Hide();
    cell.glyph = atlas;
    cell.notOwned = true;
}
