#include "ui/fade_overlay.h"

#include <algorithm>

void cFadeOverlay::Setup()
{
    sprite.CreateScreenCover(kPriority);
}

// The script: the alpha tween at frame 0, then at frame n + 1 the exact end alpha and the
// stop. A negative frame count is taken as 0, so the fade always ends.
void cFadeOverlay::StartFade(float step, int frames, std::uint32_t color)
{
    const std::int32_t n = std::clamp<std::int32_t>(frames, 0, kMaxFrames);
    const bool fadingIn = step < 0.0f;
    const float endAlpha = fadingIn ? 0.0f : 255.0f;
    sprite.SetColor(color);
    sprite.SetAlphaByte(fadingIn ? 255 : 0);
    script[0] = { kAnmTweenAlpha, 0, n, step };
    script[1] = { kAnmSetAlpha, n + 1, 0, endAlpha };
    script[2] = { kAnmStop, n + 1, 0, 0.0f };
    sprite.SetScript(script);
    sprite.Show();
}

cFadeOverlay& GetFadeOverlay()
{
    static cFadeOverlay overlay;
    return overlay;
}
