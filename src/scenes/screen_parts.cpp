/*
 * Builds the layers, texts and numbers of the menu screens and runs their paged browsing.
 * PagedScreen refers to the owning screen's fields, so changes to row, page and direction land
 * there directly and the screen must outlive it. A page turn spans several frames: Browse starts
 * the glide out, then SlideButtonsBackIn is called until it returns true and uses the direction
 * that the turn stored.
 */
#include "scenes/screen_parts.h"

#include "core/system_context.h"
#include "graphics/sprite_slot.h"
#include "sound/sound_manager.h"
#include "ui/anm_scripts.h"
#include "ui/char_layer.h"
#include "ui/gmes.h"
#include "ui/number_sprite2d.h"

namespace {

constexpr int kDimAlpha = 128;
constexpr int kSlideFrames = cCharLayer::kSlideFrames;
constexpr float kSlideDistance = cCharLayer::kSlideDistance;
constexpr int kFadeAwayFrames = 10;
constexpr int kNumberSize = 25;
constexpr std::uint32_t kShadowColor = 0xFF000000u;

} // namespace

int WrapIndex(int value, int count)
{
    // Adding count first keeps the remainder from going negative: with 5 rows, -1 gives 4 % 5 = 4
    // and 5 gives 10 % 5 = 0.
    return (value + count) % count;
}

void BuildLayer(cObj2D& layer, TextureHandle* texture, int priority, std::uint32_t color)
{
    layer.CreateFromTexture(texture);
    layer.SetBlendMode(kBlendAlpha);
    layer.SetPriority(priority);
    layer.SetColor(color);
}

void OpenDimLayer(cCharLayer& dim, int priority)
{
    dim.CreateScreenCover(priority);
    dim.StartFade(0, kDimAlpha, kSlideFrames);
    dim.Show();
}

void SetUpText(
    cGMes& text, float x, float y, int priority, int size, std::uint32_t color, int columnGap, int lineGap)
{
    text.SetText("", x, y, priority, size, 0, color, 0, 1);
    text.shadowColor = kShadowColor;
    text.columnGap = columnGap;
    text.lineGap = lineGap;
    // The shadow colour and the gaps are set after SetText, so the layout is run again to take
    // them in.
    text.Layout();
    text.Hide();
}

void RetypeText(cHMes& text, const char* newText)
{
    text.SetText(newText, text.origin[0], text.origin[1], text.priority, text.size, text.interval, text.color,
        text.fontFace, text.shadow ? 1 : 0);
}

void SetTextColor(cHMes& text, std::uint32_t color)
{
    if (text.color == color)
        return;
    text.color = color;
    text.Layout();
}

void SetUpNumber(cNumberSprite2D& number, float x, float y, int priority, int value, std::uint32_t color)
{
    number.Init(kNumberSize);
    number.SetPosition(x, y);
    number.SetPriority(priority);
    number.SetValue(value);
    number.SetColor(color);
    number.Hide();
}

PagedScreen::Action PagedScreen::Browse()
{
    // At most one action is taken a frame and the earlier test wins: when Up repeats in the frame
    // of a Z press, the row moves and nothing is confirmed.
    if (IsUpRepeated()) {
        MoveRow(-1);
        return kRowMoved;
    }
    if (IsDownRepeated()) {
        MoveRow(+1);
        return kRowMoved;
    }
    if (IsLeftRepeated()) {
        TurnPage(-1);
        return kPageTurned;
    }
    if (IsRightRepeated()) {
        TurnPage(+1);
        return kPageTurned;
    }
    if (IsZTriggered())
        return kConfirmed;
    if (IsXTriggered()) {
        PlaySe(kCancelSe);
        return kCancelled;
    }
    return kNone;
}

void PagedScreen::MoveRow(int step)
{
    const std::int32_t before = row;
    row = WrapIndex(row + step, rowCount);
    // A single row wraps onto itself and stays silent.
    if (row != before)
        PlaySe(kCursorSe);
    cursor.MoveTo(buttons[row].position[0], buttons[row].position[1], kGlideFrames);
}

void PagedScreen::TurnPage(int turn)
{
    direction = turn;
    page = WrapIndex(page + turn, pageCount);
    PlaySe(kCursorSe);
    for (int i = 0; i < rowCount; ++i) {
        buttons[i].MoveTo(homes[i][0] + kSlideDistance * turn, homes[i][1], kGlideFrames);
        buttons[i].StartFade(255, 0, kGlideFrames);
    }
    pageNumber.SetValue(page + 1);
}

bool PagedScreen::ButtonsAtRest() const
{
    // One button stands for them all, since they start their glides together and with the same
    // frame count.
    return !buttons[0].busy;
}

bool PagedScreen::SlideButtonsBackIn()
{
    if (!ButtonsAtRest())
        return false;
    for (int i = 0; i < rowCount; ++i) {
        // Placed opposite to where they left: a turn of +1 sent them out to the right, so they
        // restart left of home and glide right again.
        buttons[i].SetPosition(homes[i][0] - kSlideDistance * direction, homes[i][1]);
        buttons[i].MoveTo(homes[i][0], homes[i][1], kGlideFrames);
        buttons[i].StartFade(0, 255, kGlideFrames);
    }
    return true;
}

void PagedScreen::ShowCursorAndPages()
{
    // Copied from the button's current position, so the buttons have to be at rest for the cursor
    // to land on the row.
    cursor.SetPosition(buttons[row].position);
    cursor.Show();
    cursor.SetScript(AnmPulse64);
    pageNumber.Show();
    pageTotal.Show();
}

void PagedScreen::Close()
{
    for (int i = 0; i < rowCount; ++i) {
        buttons[i].MoveTo(homes[i][0] - kSlideDistance, homes[i][1], kSlideFrames);
        buttons[i].StartFade(255, 0, kFadeAwayFrames);
    }
    cursor.Hide();
    window.SlideOutFrom(window.position[0], window.position[1]);
    dim.StartFade(kDimAlpha, 0, kSlideFrames);
    pageNumber.Hide();
    pageTotal.Hide();
}
