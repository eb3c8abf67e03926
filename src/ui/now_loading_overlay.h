#pragma once

#include "ui/obj2d.h"

struct TextureHandle;

// A full-screen black cover with a pulsing label, the image kept inside the program. The
// game prepares it hidden and never shows it.
class cNowLoadingOverlay {
public:
    static constexpr int kCoverPriority = 13998;
    static constexpr int kLabelPriority = 13999;
    static constexpr int kLabelMargin = 32; // from the right and bottom edges

    // At start-up: the hidden cover and the hidden label with its pulse set.
    void Setup();
    // One frame: the label's pulse, while the label is shown; the system update calls it.
    void Update();

    TextureHandle* labelTexture = nullptr;
    cObj2D label;
    cObj2D background;
};

// Built on first use.
cNowLoadingOverlay& GetNowLoadingOverlay();
// At exit: releases the label's texture handle and both sprites.
void DestroyNowLoadingOverlay();
