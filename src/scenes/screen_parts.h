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
// Fades it out again over 15 frames.
void CloseDimLayer(cCharLayer& dim);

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

// The first half of a page change: each button glides `direction` x 50 pixels from its home
// while fading out.
void SlideButtonsOut(cCharLayer* buttons, const float (*homes)[4], int count, int direction);
// The second half: each button comes back from the other side to its home while fading in.
void SlideButtonsIn(cCharLayer* buttons, const float (*homes)[4], int count, int direction);
// Closing: each button glides 50 pixels to the left of its home over 15 frames while fading
// out over 10.
void SlideButtonsAway(cCharLayer* buttons, const float (*homes)[4], int count);
