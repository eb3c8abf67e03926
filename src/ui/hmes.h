#pragma once

#include "ui/glyph_cell.h"

#include <cstdint>

// A text window: up to 200 glyph cells, one per double-byte CP932 character, addressed by
// byte position, typed out one cell at a time or shown at once. Only line breaks (byte 10
// and the two characters "\n") are interpreted. This class draws each character with a font
// face into a glyph texture of its own; cGMes cuts them from the glyph atlases.
//
// Owners write glyphOffset, shadowColor, lineGap, columnGap and fadeIn directly and then
// call Layout. The text is complete when visibleCount equals cellCount.
class cHMes {
public:
    static constexpr int kCellCount = 200;
    // Bytes of text laid out at most; the rest is ignored.
    static constexpr int kMaxTextBytes = 199;

    cHMes() = default;
    virtual ~cHMes() = default;
    cHMes(const cHMes&) = delete;
    cHMes& operator=(const cHMes&) = delete;

    // Lays out `text` with its top-left cell at (x, y): the old glyphs are released first,
    // every cell gets its glyph (hidden) and its column and line, and with interval 0 the
    // whole text is revealed at once. Nothing without a graphics device.
    virtual void SetText(const char* text, float x, float y, int priority, int size, int interval,
        std::uint32_t color, int fontFace, int shadow);
    // One typewriter frame: a new cell every interval + 1 frames; revealed cells are shown
    // (fading in when fadeIn is not -1) while the window is visible, and stepped.
    void Update();
    // Places every cell that has a glyph on the grid and sets its colours.
    void Layout();
    // Reveals and shows everything at alpha 255.
    void Show();
    // Hides every glyph; no further cell is shown until Show.
    void Hide();
    // Releases every cell.
    void ReleaseGlyphs();

    bool IsComplete() const { return visibleCount == cellCount; }

    char text[kMaxTextBytes + 2] = {}; // the bytes laid out, always NUL-terminated
    cGlyphCell cells[kCellCount];
    std::int32_t cellCount = 0; // bytes laid out / 2
    std::int32_t visibleCount = 0; // cells revealed so far
    std::int32_t interval = 0; // frames between two reveals minus one; 0 = all at once
    std::int32_t timer = 0; // frames since the last reveal
    std::int32_t fontFace = 0; // index into kFontFaceNames
    bool shadow = false;
    float glyphOffset[4] = { 0.0f, 0.0f, 0.0f, 1.0f }; // offset of every glyph laid out afterwards
    bool visible = true;
    std::uint32_t color = 0;
    std::uint32_t shadowColor = 0;
    std::int32_t size = 0; // cell pitch without the gaps
    std::int32_t priority = 0; // of the glyphs; shadows draw one below
    float origin[2] = { 0.0f, 0.0f };
    std::int32_t lineGap = 0;
    std::int32_t columnGap = 0;
    std::int32_t fadeIn = -1; // frames of a revealed glyph's fade-in; -1 = none

protected:
    // Gives the cell the glyph of the two-byte `character`: its layers' sprites (hidden)
    // and texture. Leaves the cell empty when no glyph can be made.
    virtual void MakeGlyph(cGlyphCell& cell, const char* character);

private:
    int LayOutCharacters(const unsigned char* source);
    void PlaceCharacter(int byteIndex, const char* character, int column, int line);
    void ShowRevealed();
};
