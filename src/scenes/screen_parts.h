#pragma once

#include <cstdint>

// What the menus of the scenes share: their sounds and colours, and what the quest board and
// the save/load screen are built from: layers, texts and numbers in the interface's way, and
// the slides of their rows of buttons.

class cCharLayer;
class cHMes;
class cGMes;
class cNumberSprite2D;
class cObj2D;
struct TextureHandle;

inline constexpr const char* kCursorSe = "se/se_kagemusica_system27.ogg";
inline constexpr const char* kConfirmSe = "se/se_kagemusica_system23.ogg";
inline constexpr const char* kCancelSe = "se/se_kagemusica_system18.ogg";
inline constexpr const char* kRefusalSe = "se/se_kagemusica_onepoint33.ogg";

inline constexpr std::uint32_t kRowColor = 0xFF808080u;
inline constexpr std::uint32_t kSelectedRowColor = 0xFF00FF00u;
// Frames of a cursor move and of each half of a page change.
inline constexpr int kGlideFrames = 10;

// (value mod count) in 0 .. count - 1, for value from -count on.
int WrapIndex(int value, int count);

// The sprite of the texture (untextured when it is missing), alpha-blended, at the
// priority, in the colour; shown as created.
void BuildLayer(cObj2D& layer, TextureHandle* texture, int priority, std::uint32_t color = 0xFFFFFFFFu);

// The screen-wide black layer behind a screen, fading in to half its alpha over 15 frames.
void OpenDimLayer(cCharLayer& dim, int priority);

// An empty text window at (x, y) whose texts show at once, with black shadows and the gaps;
// hidden.
void SetUpText(cGMes& text, float x, float y, int priority, int size, std::uint32_t color, int columnGap,
    int lineGap = 0);
// A new text in the window's place, size and colours.
void RetypeText(cHMes& text, const char* newText);
// The text's colour; it is laid out again only when the colour changes.
void SetTextColor(cHMes& text, std::uint32_t color);

// A 25-pixel number at (x, y) with the value and colour; hidden.
void SetUpNumber(cNumberSprite2D& number, float x, float y, int priority, int value, std::uint32_t color);

// The parts that the quest board and the save/load screen share, seen through the screen's
// own fields: the window over the dimmed screen, rows of buttons with a cursor on one of
// them, and the page number and count. Pages turn in two halves: the buttons glide out the
// way of the turn while fading out, then come in from the other side while fading in.
struct PagedScreen {
    enum Action {
        kNone,
        kRowMoved,
        kPageTurned, // the first half has started
        kConfirmed,
        kCancelled,
    };

    // One frame of browsing. Up or Down (key repeat) moves the row with wrap-around, with the
    // cursor sound when it changed, and the cursor glides to the row's button. Else Left or
    // Right (key repeat) turns the page with wrap-around, with the cursor sound: the buttons
    // glide out, and the page number shows the new page. Else Z confirms, else X cancels with
    // the cancel sound.
    Action Browse();
    // Whether the buttons have come to rest.
    bool ButtonsAtRest() const;
    // The second half of a page turn: once the buttons are out, they come in from the other
    // side; false while they still glide out.
    bool SlideButtonsBackIn();
    // Once the window is in: the cursor on the row's button, pulsing, and the page number
    // and count.
    void ShowCursorAndPages();
    // Closing: each button glides 50 pixels to the left of its home over 15 frames while
    // fading out over 10, the window slides out while fading out, the dimming fades out; the
    // cursor and the page number and count go at once.
    void Close();

    int rowCount;
    int pageCount;
    std::int32_t& row;
    std::int32_t& page;
    std::int32_t& direction; // of the last page turn, -1 or +1
    cCharLayer* buttons;
    const float (*homes)[4];
    cCharLayer& cursor;
    cNumberSprite2D& pageNumber;
    cNumberSprite2D& pageTotal;
    cCharLayer& window;
    cCharLayer& dim;

private:
    void MoveRow(int step);
    void TurnPage(int turn);
};
