#pragma once

#include "scripting/script_screen.h"
#include "ui/char_layer.h"
#include "ui/gmes.h"
#include "ui/number_sprite2d.h"

#include <cstdint>

class cSelectMenu;
struct PagedScreen;
struct TextureHandle;

// One quest as the board shows it; a locked quest has the title "？？？" and empty texts.
struct QuestEntry {
    char title[260];
    char conditionText[260];
    char rewardText[260];
    char countText[260];
    std::int32_t mark; // kNoMark, kNewMark or kClearedMark
};
static_assert(sizeof(QuestEntry) == 1044);

// The quest board: a window over the dimmed screen listing quests 0 to 39, ten to a page on
// four pages, with the victory condition, reward and counts of the selected quest, and the
// marks of new and cleared quests. Z on an unlocked quest asks whether to go; yes chooses it.
//
// Owners construct it, Init it, call Update once a frame until it returns true, then read
// `result` (the chosen quest, -1 when cancelled; also Result) and delete it.
class cQuestSelect : public cScriptScreen {
public:
    static constexpr int kQuestCount = 40;
    static constexpr int kRowsPerPage = 10;
    static constexpr int kPageCount = kQuestCount / kRowsPerPage;
    static constexpr int kDetailCount = 3; // condition, reward, counts
    enum Mark : std::int32_t {
        kNoMark,
        kNewMark,
        kClearedMark,
    };
    enum Texture : int {
        kWindowTexture,
        kButtonTexture,
        kCursorTexture,
        kNewTexture,
        kClearTexture,
        kTextureCount,
    };

    cQuestSelect();
    // Deletes the question menu; the sprites, numbers and texts go with their members.
    ~cQuestSelect() override;
    cQuestSelect(const cQuestSelect&) = delete;
    cQuestSelect& operator=(const cQuestSelect&) = delete;

    // Builds the entries from the progress record and lays the screen out, opening on the
    // page of the current quest.
    void Init() override;
    // One frame; true once the screen has closed.
    bool Update() override;
    std::int32_t Result() const override { return result; }

    // Writes every quest's new flag (set while it was never played) and fills the entries.
    void BuildEntries();
    // The page's titles into the title texts, then ShowDetail.
    void ShowTitles();
    // The page's new and cleared marks.
    void ShowMarks();
    // The texts of the selected quest into the detail texts.
    void ShowDetail();

    std::int32_t result = -1; // the chosen quest; -1 until one is accepted
    TextureHandle* textures[kTextureCount] = {};
    cCharLayer dimLayer;
    std::int32_t menuStep = 0; // 0 before the yes/no menu exists, 1 while it runs
    cSelectMenu* questionMenu = nullptr; // only in state 5
    cCharLayer window;
    std::int32_t state = 0; // 0 to 7
    std::int32_t row = 0;
    std::int32_t rowsPerPage = kRowsPerPage;
    std::int32_t page = 0;
    std::int32_t slideDirection = 0; // -1 or +1, of the last page change
    std::int32_t openingQuest = 0; // the current quest when the screen opened
    cGMes detailTexts[kDetailCount];
    cGMes titleTexts[kRowsPerPage];
    cNumberSprite2D rowNumbers[kRowsPerPage];
    cNumberSprite2D pageNumber;
    cNumberSprite2D pageCount;
    float buttonHomes[kRowsPerPage][4] = {};
    cCharLayer buttons[kRowsPerPage];
    cCharLayer marks[kRowsPerPage];
    cCharLayer cursor;
    QuestEntry entries[kQuestCount];

private:
    void LayOutWindow();
    void LayOutRows();
    void LayOutDetail();
    void LayOutPageCounter();

    void Open();
    // The parts it shares with the save/load screen, through this screen's fields.
    PagedScreen Parts();
    void Browse();
    void ShowPage();
    void Confirm();
    void Ask();
    void Close();

    void Highlight();
    void ShowRowTexts();
    void HideRowTexts();
    int SelectedQuest() const { return page * kRowsPerPage + row; }
};
