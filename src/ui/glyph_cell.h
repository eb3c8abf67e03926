#pragma once

#include "ui/char_layer.h"

struct TextureHandle;

// One character of a text window: the glyph layer and its optional shadow copy, with the
// glyph texture they show.
class cGlyphCell {
public:
    cGlyphCell() = default;
    // Releases both layers' sprites, then the texture unless it is not owned.
    ~cGlyphCell() { Release(); }
    cGlyphCell(const cGlyphCell&) = delete;
    cGlyphCell& operator=(const cGlyphCell&) = delete;

    // Back to an empty cell: both sprites released, the owned texture given back to the
    // texture manager (freed only when no sprite uses it).
    void Release();
    // Both layers fade from 0 to 255 over `frames` frames; a fade still running first snaps
    // to its target.
    void StartFadeIn(int frames);
    // Shows or hides both layers.
    void ShowLayers();
    void HideLayers();
    // One frame of both layers' tweens and scripts.
    void Step();
    bool HasGlyph() const { return glyphLayer.HasSprite(); }

    TextureHandle* glyph = nullptr; // null = no texture
    cCharLayer glyphLayer;
    cCharLayer shadowLayer;
    float column = 0.0f;
    float line = 0.0f;
    bool notOwned = false; // the texture is a shared atlas
};
