#pragma once

#include "ui/char_layer.h"
#include "ui/gmes.h"

struct TextureHandle;

// The one modal message box: a dimmed screen under a centred window with one text. It
// slides in from the left while fading in, and out again; the text shows only while the
// window stands still and is opaque. The system update steps it every frame.
//
// Owners call SetOffset and SetText, then Open, wait while IsBusy, run their menu or wait
// for a key, and finally Close.
class cSystemMessage {
public:
    static constexpr int kDimPriority = 11999;
    static constexpr int kWindowPriority = 12000;
    static constexpr int kTextPriority = 12010;
    static constexpr int kDimAlpha = 128;
    static constexpr float kTextX = 30.0f; // from the window's top-left
    static constexpr float kTextY = 60.0f;

    // At start-up, once the virtual screen size is set: the hidden dim and window layers.
    void Setup();
    // Lays out the text (white, size 25) inside the window, hidden until the window is open
    // and at rest; at once when it already is.
    void SetText(const char* message);
    // Moves the window and the text by (x, y) from the centre; takes effect at the next
    // Open or Close and the next SetText.
    void SetOffset(float x, float y);
    void Open();
    void Close();
    // One frame, from the system update.
    void Update();
    // True while the window slides or fades.
    bool IsBusy() const { return window.busy; }

    cGMes text;
    TextureHandle* image = nullptr; // "sys/SystemMessage.png"
    float position[4] = { 0.0f, 0.0f, 0.0f, 1.0f }; // the window's resting top-left
    cCharLayer window;
    cCharLayer dim;
};

// The instance, built on first use; lives until exit.
cSystemMessage* GetSystemMessage();
