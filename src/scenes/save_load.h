#pragma once

#include "scenes/slot_file.h"
#include "scripting/script_screen.h"
#include "ui/char_layer.h"
#include "ui/gmes.h"
#include "ui/number_sprite2d.h"

#include <cstdint>

class cSelectMenu;
struct PagedScreen;
struct TextureHandle;

// The save/load screen: the 50 save slots in 10 pages of 5 rows, each row with its slot
// number and caption. In save mode Z writes the player's progress into the selected slot
// (asking first when it is used) and the screen stays open; in load mode Z asks, then
// reads the slot back into the progress record and the screen closes. X closes it.
//
// Owners construct it, set `mode`, Init it, call Update once a frame until it returns
// true, read `loaded` (also Result) and DeleteSaveLoad it.
class cSaveLoad : public cScriptScreen {
public:
    static constexpr std::int32_t kSaveMode = 0; // any other mode loads
    static constexpr std::int32_t kLoadMode = 1;
    static constexpr int kRowsPerPage = 5;
    static constexpr int kPageCount = kSaveSlotCount / kRowsPerPage;
    static constexpr int kCaptionBytes = 260;
    static constexpr char kEmptyCaption[] = "ＥＭＰＴＹ"; // of a slot without a file
    enum Image : int {
        kWindowImage,
        kButtonImage,
        kCursorImage,
        kTitleImage, // by mode
        kHelpImage,
        kImageCount,
    };

    cSaveLoad();
    // Deletes the question menu; the sprites, numbers and texts go with their members.
    ~cSaveLoad() override;
    cSaveLoad(const cSaveLoad&) = delete;
    cSaveLoad& operator=(const cSaveLoad&) = delete;

    // Scans the slots and lays the screen out, opening on the page of the newest slot.
    void Init() override;
    // One frame; true once the screen has closed.
    bool Update() override;
    // 1 once a slot has been loaded, else 0.
    std::int32_t Result() const override { return loaded; }

    // The page's captions into the five caption texts.
    void ShowPage();
    // Every slot's caption ("ＥＭＰＴＹ" without a file) and the newest slot.
    void ScanSlots();
    // Writes the selected slot from the progress record; false when nothing was written.
    bool SaveSlot();
    // Reads the selected slot into the progress record with the statistics of its level,
    // flagged as loaded and resuming at the start; false, and nothing changed, when the
    // slot cannot be loaded.
    bool LoadSlot();

    std::int32_t mode = kSaveMode;
    std::int32_t loaded = 0; // 1 once a slot has been loaded
    TextureHandle* images[kImageCount] = {};
    cCharLayer dimLayer;
    std::int32_t questionStep = 0; // 0 before the question menu exists, 1 while it runs
    cSelectMenu* questionMenu = nullptr; // only in state 7
    cCharLayer window;
    std::int32_t state = 0; // 0 to 9
    std::int32_t row = 0;
    std::int32_t rowsPerPage = kRowsPerPage;
    std::int32_t page = 0;
    std::int32_t pageDirection = 0; // -1 or +1, of the last page change
    std::int32_t newestSlot = 0; // 0 to 49
    cGMes captions[kRowsPerPage];
    cNumberSprite2D slotNumbers[kRowsPerPage];
    cNumberSprite2D pageNumber;
    cNumberSprite2D pageCount;
    float rowHomes[kRowsPerPage][4];
    cCharLayer rowButtons[kRowsPerPage];
    cCharLayer cursor;
    cCharLayer titleLayer;
    cCharLayer helpLayer;
    char slotCaptions[kSaveSlotCount][kCaptionBytes] = {};

private:
    void LayOutWindow();
    void LayOutRows();
    void LayOutPageCounter();
    // Where the help line rests; the page number and count stand on it.
    int HelpX() const;
    int HelpY() const;

    void Open();
    // The parts it shares with the quest board, through this screen's fields.
    PagedScreen Parts();
    void Browse();
    void ShowNewPage();
    void Confirm();
    void Save();
    void Load();
    void Ask();
    void Close();

    void ColorRows();
    void ShowRowTexts();
    void HideRowTexts();
    bool IsSaveMode() const { return mode == kSaveMode; }
    // The selected slot, 1 to 50.
    int SelectedSlot() const { return page * kRowsPerPage + row + 1; }
};

// Destroys the screen and frees its memory; null is ignored.
void DeleteSaveLoad(cSaveLoad* screen);
