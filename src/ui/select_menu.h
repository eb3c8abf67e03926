#pragma once

#include "core/tween.h"
#include "ui/char_layer.h"
#include "ui/gmes.h"

#include <cstdint>

struct TextureHandle;

// A column of up to five buttons for one choice. Owners create it on the heap, add the item
// texts, set its position, Open it and call Update once a frame until it returns true; then
// they read `chosen` and DeleteSelectMenu it. The entries slide in, the first of Up, Down, Z
// or X shows the pulsing cursor on entry 0, Up and Down move it (with key repeat, wrapping
// around), Z confirms and X cancels, which chooses the last entry.
class cSelectMenu {
public:
    static constexpr int kMaxItems = 5;
    static constexpr int kEntryPriority = 12100; // entry i: + i; its label: + i + 10
    static constexpr int kCursorPriority = 12106;
    static constexpr int kEntrySpacing = 70;
    static constexpr int kLabelSize = 25;
    // Frames the menu waits after the other entries have come to rest.
    static constexpr std::int32_t kSettleFrames = 22;

    enum State : std::int32_t {
        kSlideIn,
        kReady,
        kSelect,
        kLeave,
        kSettle,
        kFinish,
        kDone,
    };

    cSelectMenu() = default;
    // Gives the button images back to the texture manager (they stay loaded while sprites
    // use them), then releases every sprite.
    ~cSelectMenu();
    cSelectMenu(const cSelectMenu&) = delete;
    cSelectMenu& operator=(const cSelectMenu&) = delete;

    // items[count] := text (not copied; it must outlive the menu); refused beyond five.
    void AddItem(const char* text);
    // The offset of the entries and the cursor := (x, y); the labels' glyph offset := all four.
    void SetPosition(float x, float y, float z, float w);
    // Loads the button images and builds the hidden entries, labels and cursor.
    void Open();
    // One frame; true exactly once, in the frame in which the menu has finished.
    bool Update();

    const char* items[kMaxItems] = {};
    std::int32_t count = 0;
    std::int32_t chosen = 0; // highlighted, then chosen; a cancel chooses count - 1
    std::int32_t waitCounter = 0;
    TextureHandle* activeTexture = nullptr; // "sys/SelectActiveButton.png", the cursor
    TextureHandle* normalTexture = nullptr; // "sys/SelectButton.png", every entry
    float homes[kMaxItems][4] = {};
    cCharLayer entries[kMaxItems];
    cCharLayer cursor;
    cTween cursorTween;
    cGMes labels[kMaxItems];
    std::int32_t state = kSlideIn;

private:
    void SlideIn();
    void WaitForFirstKey();
    void Select();
    void Leave();
    void Settle();
    bool Finish();
    bool FinishEmpty();
    void MoveCursor(int step);
    void GlideCursor();
    void RecolorLabels();
    void StepCursor();
    bool OthersBusy() const;
};

// Destroys the menu and frees its memory; null is ignored.
void DeleteSelectMenu(cSelectMenu* menu);
