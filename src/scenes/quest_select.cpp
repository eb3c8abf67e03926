/*
 * Lets the player page through the quests, read the details of the selected one and accept it.
 * Init copies the progress record and the quest tables into entries once; from then on titles,
 * marks and details come from entries, indexed by page and row. Update steps the layers, then runs
 * one state: 0 waits for the window, 1 browses, 2 and 3 turn the page, 4 and 5 ask the question, 6
 * and 7 close. Parts lends the screen's own fields to PagedScreen, so a key press there moves row
 * and page here.
 */
#include "scenes/quest_select.h"

#include "content/quest_tables.h"
#include "core/system_context.h"
#include "core/text_utils.h"
#include "graphics/texture_manager.h"
#include "scenes/scene_layout.h"
#include "scenes/screen_parts.h"
#include "scenes/yes_no_question.h"
#include "sound/sound_manager.h"
#include "ui/select_menu.h"
#include "ui/system_message.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// In the order of the Texture enum, because Init loads name t into textures[t].
constexpr const char* kTextureNames[cQuestSelect::kTextureCount] = {
    "sys/questwindow.png",
    "sys/questbutton.png",
    "sys/questcursor.png",
    "sys/questnew.png",
    "sys/questclear.png",
};
// Also the test for a locked quest: Confirm compares the entry's title with this text.
constexpr char kLockedTitle[] = "？？？";
constexpr char kQuestion[] = "このクエストに行きますか？";

constexpr int kWindowPriority = 9999;
constexpr int kButtonPriority = 10000; // row i: + i, its mark too
// One above the row's button: row 9 has its button at 10009 and its texts at 10010, still below
// the cursor's 10100.
constexpr int kRowTextPriority = 10001; // row i: + i
constexpr int kPageTextPriority = 10001;
constexpr int kDetailPriority = 10002;
constexpr int kCursorPriority = 10100;
constexpr std::uint32_t kSelectedMarkColor = 0xFFFFFFFFu;
constexpr std::uint32_t kDetailColor = 0xFFF3F47Au;
constexpr std::uint32_t kPageTextColor = 0xFFFFFFFFu;

// Rows, from the left edge that centres a button and the top that centres it, 200 above.
constexpr int kRowsAboveCentre = 200;
constexpr int kRowSpacing = 50;
constexpr int kButtonX = 150;
constexpr int kButtonRaise = 10;
constexpr int kMarkX = 550;
constexpr int kNumberX = 200;
constexpr int kTitleX = 230;
constexpr int kTitleSize = 25;
constexpr int kTitleColumnGap = -2;
// Detail texts, from the window's top-left.
constexpr int kDetailX = 45;
constexpr int kDetailY[cQuestSelect::kDetailCount] = { 125, 350, 520 };
constexpr int kDetailSize = 19;
constexpr int kDetailColumnGap = -2;
constexpr int kDetailLineGap = 4;
// The page number, from the window's bottom-right; the page count to its right.
constexpr int kPageNumberInsetX = 110;
constexpr int kPageNumberInsetY = 35;
constexpr int kPageCountGap = 60;

// The text, cut to the buffer.
template <std::size_t N> void CopyText(char (&out)[N], const char* text)
{
    // One byte is kept for the terminator: a text of 300 bytes leaves 259 in a title of 260. The
    // length counts bytes, not characters.
    const std::size_t length = std::min(std::strlen(text), N - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

} // namespace

cQuestSelect::cQuestSelect()
{
    // entries has no initialiser of its own; zeroed, each one has empty texts and kNoMark until
    // BuildEntries runs.
    std::memset(entries, 0, sizeof entries);
}

// The board's images stay with the texture manager, so that the next opening finds them by
// name instead of decoding them again.
cQuestSelect::~cQuestSelect()
{
    // The menu is still set here when the screen is destroyed while the question is open.
    DeleteSelectMenu(questionMenu);
}

void cQuestSelect::Init()
{
    openingQuest = GetProgressRecord().data.questIndex;
    BuildEntries();
    // Quest 23 opens page 2; Open later takes row 3 from the same number.
    page = openingQuest / kRowsPerPage;
    OpenDimLayer(dimLayer, kWindowPriority);
    for (int t = 0; t < kTextureCount; ++t)
        textures[t] = GetTextureManager().Load(kTextureNames[t]);
    // The layout methods measure the textures, so the images have to be loaded by now.
    LayOutWindow();
    LayOutRows();
    LayOutDetail();
    LayOutPageCounter();
    BuildLayer(cursor, textures[kCursorTexture], kCursorPriority, kSelectedRowColor);
    cursor.Hide();
    // row is still 0, so the detail texts get the page's first quest for now; Open sets the row
    // and fills them again.
    ShowTitles();
}

void cQuestSelect::LayOutWindow()
{
    const TextureHandle* image = textures[kWindowTexture];
    BuildLayer(window, textures[kWindowTexture], kWindowPriority);
    window.SlideInTo(static_cast<float>(CentredX(TextureWidth(image))),
        static_cast<float>(CentredY(TextureHeight(image))));
}

void cQuestSelect::LayOutRows()
{
    const TextureHandle* button = textures[kButtonTexture];
    const int x0 = CentredX(TextureWidth(button));
    const int top = CentredY(TextureHeight(button)) - kRowsAboveCentre;
    for (int i = 0; i < kRowsPerPage; ++i) {
        const float y = static_cast<float>(top + kRowSpacing * i);
        BuildLayer(buttons[i], textures[kButtonTexture], kButtonPriority + i, kRowColor);
        buttons[i].SetPosition(static_cast<float>(x0 + kButtonX), y - kButtonRaise);
        // Stored after SetPosition, so that the home is the resting place; the slide on the next
        // line takes its target from it.
        buttons[i].StoreHome(buttonHomes[i]);
        buttons[i].SlideInTo(buttonHomes[i][0], buttonHomes[i][1]);
        // The clear image is only a start: ShowMarks picks the image for each quest and decides
        // whether the mark is seen.
        BuildLayer(marks[i], textures[kClearTexture], kButtonPriority + i, kRowColor);
        marks[i].SetPosition(static_cast<float>(x0 + kMarkX), y);
        marks[i].Hide();
        SetUpText(titleTexts[i], static_cast<float>(x0 + kTitleX), y, kRowTextPriority + i, kTitleSize,
            kRowColor, kTitleColumnGap);
        SetUpNumber(
            rowNumbers[i], static_cast<float>(x0 + kNumberX), y, kRowTextPriority + i, i + 1, kRowColor);
    }
}

void cQuestSelect::LayOutDetail()
{
    const TextureHandle* image = textures[kWindowTexture];
    const int left = CentredX(TextureWidth(image)) + kDetailX;
    const int top = CentredY(TextureHeight(image));
    for (int k = 0; k < kDetailCount; ++k)
        SetUpText(detailTexts[k], static_cast<float>(left), static_cast<float>(top + kDetailY[k]),
            kDetailPriority, kDetailSize, kDetailColor, kDetailColumnGap, kDetailLineGap);
}

void cQuestSelect::LayOutPageCounter()
{
    const TextureHandle* image = textures[kWindowTexture];
    const SystemContext& context = GetSystemContext();
    // The window's right edge less the inset: with a screen 1280 wide and a window 800 wide, 640 +
    // 400 - 110 = 930, and the page count stands at 990.
    const int x = context.screenWidth / 2 + TextureWidth(image) / 2 - kPageNumberInsetX;
    const int y = context.screenHeight / 2 + TextureHeight(image) / 2 - kPageNumberInsetY;
    SetUpNumber(pageNumber, static_cast<float>(x), static_cast<float>(y), kPageTextPriority, page + 1,
        kPageTextColor);
    SetUpNumber(pageCount, static_cast<float>(x + kPageCountGap), static_cast<float>(y), kPageTextPriority,
        kPageCount, kPageTextColor);
}

void cQuestSelect::BuildEntries()
{
    ProgressData& data = GetProgressRecord().data;
    for (int q = 0; q < kQuestCount; ++q) {
        QuestProgress& quest = data.quests[q];
        // Written before the test for locked quests, so their flag is kept up to date too.
        quest.newFlag = quest.playCount == 0 ? 1 : 0;
        QuestEntry& entry = entries[q];
        // Cleared first, so that a locked quest, which leaves the loop early, has no mark and no
        // detail texts.
        entry = {};
        if (quest.unlocked != 1) {
            CopyText(entry.title, kLockedTitle);
            continue;
        }
        // Cleared wins over new. A quest played twice and never cleared gets no mark, as its new
        // flag is 0.
        entry.mark = quest.clearCount != 0 ? kClearedMark : quest.newFlag != 0 ? kNewMark : kNoMark;
        CopyText(entry.title, g_questTable[q].title);
        CopyText(entry.conditionText, g_questConditionText[q]);
        char gold[kFullWidthNumberSize];
        FormatFullWidthNumber(gold, g_questRewardGold[q]);
        std::snprintf(entry.rewardText, sizeof entry.rewardText, "%sＧ", gold);
        char plays[kFullWidthNumberSize];
        char clears[kFullWidthNumberSize];
        FormatFullWidthNumber(plays, quest.playCount);
        FormatFullWidthNumber(clears, quest.clearCount);
        std::snprintf(
            entry.countText, sizeof entry.countText, "クエストプレイ数%s\nクエストクリア数%s", plays, clears);
    }
}

void cQuestSelect::ShowTitles()
{
    for (int i = 0; i < kRowsPerPage; ++i)
        RetypeText(titleTexts[i], entries[page * kRowsPerPage + i].title);
    ShowDetail();
}

void cQuestSelect::ShowMarks()
{
    for (int i = 0; i < kRowsPerPage; ++i) {
        const std::int32_t mark = entries[page * kRowsPerPage + i].mark;
        if (mark != kNewMark && mark != kClearedMark) {
            marks[i].Hide();
            continue;
        }
        // The sprite is shared by both marks and may hold the other image from an earlier page, so
        // the texture is set before it is shown.
        marks[i].SetTexture(textures[mark == kNewMark ? kNewTexture : kClearTexture]);
        marks[i].Show();
    }
}

void cQuestSelect::ShowDetail()
{
    // Reads page and row as they stand, so callers change them first.
    const QuestEntry& entry = entries[SelectedQuest()];
    RetypeText(detailTexts[0], entry.conditionText);
    RetypeText(detailTexts[1], entry.rewardText);
    RetypeText(detailTexts[2], entry.countText);
}

bool cQuestSelect::Update()
{
    // The layers move before the switch, so the states test them as they are after this frame's
    // step.
    for (cCharLayer* layer : { &dimLayer, &cursor, &window })
        layer->StepFrame();
    for (int i = 0; i < kRowsPerPage; ++i) {
        buttons[i].StepFrame();
        marks[i].StepFrame();
    }
    for (cGMes& text : detailTexts)
        text.Update();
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
        ShowPage();
        break;
    case 4:
        Confirm();
        break;
    case 5:
        Ask();
        break;
    case 6:
        Close();
        break;
    case 7:
        // The owner gets true only when the window has come to rest after Close.
        return !window.busy;
    default:
        break;
    }
    return false;
}

// Once the window has come to rest: the page's texts, marks and numbers, the cursor on the
// current quest's row.
void cQuestSelect::Open()
{
    if (window.busy)
        return;
    ShowRowTexts();
    for (cGMes& text : detailTexts)
        text.Show();
    // Set before Highlight, the cursor and ShowDetail, which depend on it.
    row = openingQuest % kRowsPerPage;
    ShowMarks();
    Highlight();
    Parts().ShowCursorAndPages();
    ShowDetail();
    state = 1;
}

PagedScreen cQuestSelect::Parts()
{
    // Filled by position, so the order has to match the members of PagedScreen.
    return { kRowsPerPage, kPageCount, row, page, slideDirection, buttons, buttonHomes, cursor, pageNumber,
        pageCount, window, dimLayer };
}

void cQuestSelect::Browse()
{
    switch (Parts().Browse()) {
    case PagedScreen::kRowMoved:
        ShowDetail();
        Highlight();
        break;
    case PagedScreen::kPageTurned:
        // Texts and marks stay hidden while the buttons slide; ShowPage brings them back with the
        // new page's contents.
        HideRowTexts();
        state = 2;
        break;
    case PagedScreen::kConfirmed:
        state = 4;
        break;
    case PagedScreen::kCancelled:
        state = 6;
        break;
    case PagedScreen::kNone:
        break;
    }
}

// The row and its highlight stay as they were.
void cQuestSelect::ShowPage()
{
    if (!Parts().ButtonsAtRest())
        return;
    // Also refreshes the details, since the same row now stands for another quest: from row 3,
    // page 1 to page 2 goes from quest 13 to 23.
    ShowTitles();
    ShowMarks();
    ShowRowTexts();
    state = 1;
}

// A locked quest is refused; any other is asked about.
void cQuestSelect::Confirm()
{
    if (std::strcmp(entries[SelectedQuest()].title, kLockedTitle) == 0) {
        PlaySe(kRefusalSe);
        state = 1;
        return;
    }
    PlaySe(kConfirmSe);
    OpenQuestion(kQuestion);
    state = 5;
}

// Yes chooses the quest and counts its play before the screen closes; no browses on.
void cQuestSelect::Ask()
{
    // Negative while the question is undecided; menuStep and questionMenu carry its progress from
    // frame to frame.
    const std::int32_t answer = AnswerYesNo(menuStep, questionMenu);
    if (answer < 0)
        return;
    if (answer == 0) {
        result = SelectedQuest();
        // Only the record changes; entries keep the old counts, and Close hides them on the next
        // Update.
        QuestProgress& quest = GetProgressRecord().data.quests[result];
        quest.playCount += 1;
        quest.newFlag = 0;
        state = 6;
    } else {
        state = 1;
    }
    // Reached for yes and no alike, but not while the answer is still open.
    GetSystemMessage()->Close();
}

void cQuestSelect::Close()
{
    HideRowTexts();
    for (cGMes& text : detailTexts)
        text.Hide();
    // Starts the closing movement that state 7 waits for; result stays -1 if no quest was
    // accepted.
    Parts().Close();
    state = 7;
}

// The selected row's title and number in green, its mark in white; the other rows grey.
void cQuestSelect::Highlight()
{
    for (int i = 0; i < kRowsPerPage; ++i) {
        const bool selected = i == row;
        SetTextColor(titleTexts[i], selected ? kSelectedRowColor : kRowColor);
        rowNumbers[i].SetColor(selected ? kSelectedRowColor : kRowColor);
        // Hidden marks are coloured too, so ShowMarks can show them after a page turn without
        // setting a colour.
        marks[i].SetColor(selected ? kSelectedMarkColor : kRowColor);
    }
}

void cQuestSelect::ShowRowTexts()
{
    for (int i = 0; i < kRowsPerPage; ++i) {
        titleTexts[i].Show();
        // Counted from 1 across the pages: row 3 of page 2 shows 24 for quest 23.
        rowNumbers[i].SetValue(page * kRowsPerPage + 1 + i);
        rowNumbers[i].Show();
    }
}

void cQuestSelect::HideRowTexts()
{
    for (int i = 0; i < kRowsPerPage; ++i) {
        titleTexts[i].Hide();
        rowNumbers[i].Hide();
        // ShowRowTexts does not bring the marks back; ShowMarks does, as not every quest has one.
        marks[i].Hide();
    }
}
