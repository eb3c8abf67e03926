/*
 * Keeps a character's glyph and shadow layers in step, and returns the cell to its empty state for
 * reuse.
 */
#include "ui/glyph_cell.h"

#include "graphics/texture_manager.h"

#include <initializer_list>

void cGlyphCell::Release()
{
    // The sprites go before the texture, so this cell's layers no longer use it when it is given
    // back.
    glyphLayer.Release();
    shadowLayer.Release();
    glyphLayer.ResetTweens();
    shadowLayer.ResetTweens();
    glyphLayer.ResetAnimation();
    shadowLayer.ResetAnimation();
    if (!notOwned)
        ReleaseTextureHandle(glyph);
    glyph = nullptr;
    notOwned = false;
    column = 0.0f;
    line = 0.0f;
}

void cGlyphCell::StartFadeIn(int frames)
{
    glyphLayer.StartFade(0, 255, frames);
    shadowLayer.StartFade(0, 255, frames);
}

void cGlyphCell::ShowLayers()
{
    glyphLayer.Show();
    shadowLayer.Show();
}

void cGlyphCell::HideLayers()
{
    glyphLayer.Hide();
    shadowLayer.Hide();
}

void cGlyphCell::Step()
{
    for (cCharLayer* layer : { &glyphLayer, &shadowLayer })
        layer->StepFrame();
}
