#pragma once

#include "ui/gmes.h"
#include "ui/menu_button.h"

#include <cstdint>

// One row of the window table: an image of the message window and its place relative to
// the window's origin.
struct MessageWindowRow {
    std::int32_t x;
    std::int32_t y;
    std::uint8_t reserved[16];
    char fileName[128];
};
static_assert(sizeof(MessageWindowRow) == 152);

inline constexpr int kMessageWindowButtons = 2;
// Row 0 the window image, row 1 the name plate.
extern const MessageWindowRow kMessageWindowTable[kMessageWindowButtons];

// The text box of the script scenes: the window image with a name plate, the message and
// the speaker's name (typed out by two text windows placed relative to the window's origin)
// and an optional picture over the window. It slides in and out as a whole, and reports once
// a frame whether the confirm key was pressed.
class cMessageWindow {
public:
    enum State : std::int32_t {
        kIdle,
        kSlideInRequested,
        kSlidingIn,
        kSlideOutRequested,
        kSlidingOut,
    };
    enum Result : std::int32_t {
        kResultNone,
        kResultConfirm, // advance the text
    };
    static constexpr int kFirstPriority = 4000; // window image; the name plate one above
    static constexpr int kPicturePriority = 4100;
    static constexpr float kPictureX = 0.0f;
    static constexpr float kPictureY = 357.0f;

    cMessageWindow() { Layout(); }
    ~cMessageWindow() { FreeButtonTextures(); }
    cMessageWindow(const cMessageWindow&) = delete;
    cMessageWindow& operator=(const cMessageWindow&) = delete;

    // Idle and not visible; the origin from the screen width, and both texts placed
    // relative to it.
    void Layout();
    // When the script scene starts: loads both images onto hidden layers at their places and
    // records those as their homes.
    void Open();
    // One frame: the confirm result, both texts, both images, then the slides.
    void Update();
    // result := confirm when Z (or joystick button 0) went down this frame, else none.
    void HitTest();
    // Shows or hides the images and both texts at once; nothing when already so.
    void SetVisible(bool show);
    void SlideIn();
    void SlideOut();
    // Shows `fileName` from the second archive over the window (the previous picture goes).
    void SetFrameImage(const char* fileName);
    // The picture's sprite released and its image given back.
    void ReleaseFrameImage();
    // Every image's sprite released and its texture given back.
    void FreeButtonTextures();

    std::int32_t state = kIdle;
    cMenuButton picture;
    cMenuButton buttons[kMessageWindowButtons];
    float homes[kMessageWindowButtons][4] = { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } };
    cGMes text;
    cGMes name;
    bool visible = false;
    float origin[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    std::int32_t result = kResultNone;

private:
    void StartSlideIn();
    void StartSlideOut();
};
