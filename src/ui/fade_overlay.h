#pragma once

#include "ui/anm_script.h"
#include "ui/obj2d.h"

#include <cstdint>

// The one full-screen colour fade, drawn above everything else.
class cFadeOverlay {
public:
    static constexpr int kPriority = 14000;
    // Longest fade; longer requests are cut to it.
    static constexpr std::int32_t kMaxFrames = 1000000;

    // At start-up: a hidden black sprite of the virtual screen's size.
    void Setup();
    // Fades from clear to the colour (step > 0) or from the colour to clear (step < 0) over
    // `frames` frames; a fade still running is replaced. Busy for frames + 1 updates; then
    // the sprite stays shown at exactly its end alpha.
    void StartFade(float step, int frames, std::uint32_t color);
    // One frame of the fade; the system update calls it every frame.
    void Update() { sprite.UpdateAnimation(); }
    // Scenes poll this to wait for the end of a fade.
    bool IsBusy() const { return sprite.IsAnimating(); }

    AnmCommand script[3] = {};
    cObj2D sprite;
};

// Built on first use; lives until exit.
cFadeOverlay& GetFadeOverlay();
