#include "scenes/save_load.h"

#include "core/system_context.h"
#include "graphics/texture_manager.h"
#include "scenes/scene_layout.h"
#include "scenes/screen_parts.h"
#include "scenes/yes_no_question.h"
#include "sound/sound_manager.h"
#include "ui/select_menu.h"
#include "ui/system_message.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* kWindowImageName = "sys/saveloadWindow.png";
constexpr const char* kButtonImageName = "sys/saveloadButton.png";
constexpr const char* kCursorImageName = "sys/saveloadCursor.png";
constexpr const char* kSaveTitleImageName = "sys/savefont.png";
constexpr const char* kLoadTitleImageName = "sys/loadfont.png";
constexpr const char* kHelpImageName = "sys/saveloadhelp.png";
constexpr char kSaveQuestion[] = "セーブデータを\n上書きしてもよろしいですか？";
constexpr char kLoadQuestion[] = "このデータをロードしますか？";

constexpr int kWindowPriority = 9999;
constexpr int kLabelPriority = 10000; // the title and the help line
constexpr int kButtonPriority = 10000; // row r: + r
constexpr int kRowTextPriority = 10001; // row r: + r
constexpr int kPageTextPriority = 10001;
constexpr int kCursorPriority = 10100;
constexpr std::uint32_t kPageTextColor = 0xFFFFFFFFu;

constexpr int kTitleInset = 33; // from the window's top-left, both ways
constexpr int kHelpLeftOfMiddle = 100;
constexpr int kHelpAboveBottom = 50;
// Rows, from the left edge that centres a button and the top that centres it, 135 above.
constexpr int kRowsAboveCentre = 135;
constexpr int kRowSpacing = 80;
constexpr int kButtonRaise = 15;
constexpr int kNumberX = 70;
constexpr int kCaptionX = 100;
constexpr int kCaptionDrop = 2;
constexpr int kCaptionSize = 25;
constexpr int kCaptionColumnGap = -4;
// The page number and the page count, from the help line's place.
constexpr int kPageNumberX = 380;
constexpr int kPageCountX = 440;

} // namespace

cSaveLoad::cSaveLoad()
{
    for (float* home : rowHomes) {
        home[0] = home[1] = home[2] = 0.0f;
        home[3] = 1.0f;
    }
}

// The screen's images stay with the texture manager, so that the next opening finds them by
// name instead of decoding them again.
cSaveLoad::~cSaveLoad()
{
    DeleteSelectMenu(questionMenu);
}

void DeleteSaveLoad(cSaveLoad* screen)
{
    delete screen;
}

void cSaveLoad::Init()
{
    ScanSlots();
    page = newestSlot / kRowsPerPage;
    OpenDimLayer(dimLayer, kWindowPriority);
    cTextureManager& textures = GetTextureManager();
    images[kWindowImage] = textures.Load(kWindowImageName);
    images[kButtonImage] = textures.Load(kButtonImageName);
    images[kCursorImage] = textures.Load(kCursorImageName);
    images[kTitleImage] = textures.Load(IsSaveMode() ? kSaveTitleImageName : kLoadTitleImageName);
    images[kHelpImage] = textures.Load(kHelpImageName);
    LayOutWindow();
    LayOutRows();
    LayOutPageCounter();
    BuildLayer(cursor, images[kCursorImage], kCursorPriority, kSelectedRowColor);
    cursor.Hide();
    ShowPage();
}

// The window with the title and the help line, sliding in from the left while fading in.
void cSaveLoad::LayOutWindow()
{
    const int x = CentredX(TextureWidth(images[kWindowImage]));
    const int y = CentredY(TextureHeight(images[kWindowImage]));
    BuildLayer(window, images[kWindowImage], kWindowPriority);
    BuildLayer(titleLayer, images[kTitleImage], kLabelPriority);
    BuildLayer(helpLayer, images[kHelpImage], kLabelPriority);
    window.SlideInTo(static_cast<float>(x), static_cast<float>(y));
    titleLayer.SlideInTo(static_cast<float>(x + kTitleInset), static_cast<float>(y + kTitleInset));
    helpLayer.SlideInTo(static_cast<float>(HelpX()), static_cast<float>(HelpY()));
}

void cSaveLoad::LayOutRows()
{
    const TextureHandle* button = images[kButtonImage];
    const int x = CentredX(TextureWidth(button));
    const int top = CentredY(TextureHeight(button)) - kRowsAboveCentre;
    for (int r = 0; r < kRowsPerPage; ++r) {
        const int y = top + kRowSpacing * r;
        BuildLayer(rowButtons[r], images[kButtonImage], kButtonPriority + r, kRowColor);
        rowButtons[r].SetPosition(static_cast<float>(x), static_cast<float>(y - kButtonRaise));
        rowButtons[r].StoreHome(rowHomes[r]);
        rowButtons[r].SlideInTo(rowHomes[r][0], rowHomes[r][1]);
        SetUpText(captions[r], static_cast<float>(x + kCaptionX), static_cast<float>(y + kCaptionDrop),
            kRowTextPriority + r, kCaptionSize, kRowColor, kCaptionColumnGap);
        SetUpNumber(slotNumbers[r], static_cast<float>(x + kNumberX), static_cast<float>(y),
            kRowTextPriority + r, r + 1, kRowColor);
    }
}

void cSaveLoad::LayOutPageCounter()
{
    const float y = static_cast<float>(HelpY());
    SetUpNumber(pageNumber, static_cast<float>(HelpX() + kPageNumberX), y, kPageTextPriority, page + 1,
        kPageTextColor);
    SetUpNumber(pageCount, static_cast<float>(HelpX() + kPageCountX), y, kPageTextPriority, kPageCount,
        kPageTextColor);
}

int cSaveLoad::HelpX() const
{
    const int width = TextureWidth(images[kWindowImage]);
    return CentredX(width) + width / 2 - kHelpLeftOfMiddle;
}

int cSaveLoad::HelpY() const
{
    const int height = TextureHeight(images[kWindowImage]);
    return CentredY(height) + height - kHelpAboveBottom;
}

void cSaveLoad::ShowPage()
{
    for (int r = 0; r < kRowsPerPage; ++r) {
        RetypeText(captions[r], slotCaptions[page * kRowsPerPage + r]);
        captions[r].Update();
    }
}

bool cSaveLoad::Update()
{
    for (cCharLayer* layer : { &helpLayer, &dimLayer, &cursor, &window, &titleLayer })
        layer->StepFrame();
    for (cCharLayer& button : rowButtons)
        button.StepFrame();
    switch (state) {
    case 0:
        Open();
        break;
    case 1:
        Browse();
        break;
    case 2:
        if (Parts().SlideButtonsBackIn())
            state = 3;
        break;
    case 3:
        ShowNewPage();
        break;
    case 4:
        Confirm();
        break;
    case 5:
        Save();
        break;
    case 6:
        Load();
        break;
    case 7:
        Ask();
        break;
    case 8:
        Close();
        break;
    case 9:
        return !window.busy;
    default:
        break;
    }
    return false;
}

// Once the window has come to rest: the captions and slot numbers, the cursor on the
// newest slot's row.
void cSaveLoad::Open()
{
    if (window.busy)
        return;
    state = 1;
    ShowRowTexts();
    row = newestSlot % kRowsPerPage;
    ColorRows();
    Parts().ShowCursorAndPages();
}

PagedScreen cSaveLoad::Parts()
{
    return { kRowsPerPage, kPageCount, row, page, pageDirection, rowButtons, rowHomes, cursor, pageNumber,
        pageCount, window, dimLayer };
}

void cSaveLoad::Browse()
{
    switch (Parts().Browse()) {
    case PagedScreen::kRowMoved:
        ColorRows();
        break;
    case PagedScreen::kPageTurned:
        HideRowTexts();
        state = 2;
        break;
    case PagedScreen::kConfirmed:
        state = 4;
        break;
    case PagedScreen::kCancelled:
        state = 8;
        break;
    case PagedScreen::kNone:
        break;
    }
}

void cSaveLoad::ShowNewPage()
{
    if (!Parts().ButtonsAtRest())
        return;
    ShowPage();
    ShowRowTexts();
    state = 1;
}

// An empty slot is saved into at once and cannot be loaded; a used one is asked about.
void cSaveLoad::Confirm()
{
    if (std::strcmp(slotCaptions[SelectedSlot() - 1], kEmptyCaption) == 0) {
        PlaySe(IsSaveMode() ? kConfirmSe : kRefusalSe);
        state = IsSaveMode() ? 5 : 1;
        return;
    }
    PlaySe(kConfirmSe);
    OpenQuestion(IsSaveMode() ? kSaveQuestion : kLoadQuestion);
    state = 7;
}

// The screen stays open; a slot that could not be written keeps its file and caption.
void cSaveLoad::Save()
{
    if (!SaveSlot())
        PlaySe(kRefusalSe);
    ScanSlots();
    ShowPage();
    state = 1;
}

// A load closes the screen; a slot that cannot be loaded is refused and browsing goes on.
void cSaveLoad::Load()
{
    if (!LoadSlot()) {
        PlaySe(kRefusalSe);
        state = 1;
        return;
    }
    loaded = 1;
    state = 8;
}

void cSaveLoad::Ask()
{
    const std::int32_t answer = AnswerYesNo(questionStep, questionMenu);
    if (answer < 0)
        return;
    GetSystemMessage()->Close();
    if (answer != 0)
        state = 1;
    else
        state = IsSaveMode() ? 5 : 6;
}

void cSaveLoad::Close()
{
    HideRowTexts();
    titleLayer.Hide();
    helpLayer.Hide();
    Parts().Close();
    state = 9;
}

// The selected row's caption and number in green, the others grey.
void cSaveLoad::ColorRows()
{
    for (int r = 0; r < kRowsPerPage; ++r) {
        const std::uint32_t color = r == row ? kSelectedRowColor : kRowColor;
        SetTextColor(captions[r], color);
        slotNumbers[r].SetColor(color);
    }
}

void cSaveLoad::ShowRowTexts()
{
    for (int r = 0; r < kRowsPerPage; ++r) {
        captions[r].Show();
        slotNumbers[r].SetValue(page * kRowsPerPage + r + 1);
        slotNumbers[r].Show();
    }
}

void cSaveLoad::HideRowTexts()
{
    for (int r = 0; r < kRowsPerPage; ++r) {
        captions[r].Hide();
        slotNumbers[r].Hide();
    }
}
