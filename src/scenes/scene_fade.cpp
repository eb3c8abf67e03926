/*
 * Starts and polls black fades on the one shared overlay; the sign of the 255 picks the direction,
 * negative clearing the screen.
 */
#include "scenes/scene_fade.h"

#include "ui/fade_overlay.h"

#include <cstdint>

namespace {

constexpr int kFadeFrames = 30;
constexpr std::uint32_t kFadeBlack = 0xFF000000u;

} // namespace

void StartFadeFromBlack()
{
    GetFadeOverlay().StartFade(-255.0f, kFadeFrames, kFadeBlack);
}

void StartFadeToBlack()
{
    GetFadeOverlay().StartFade(255.0f, kFadeFrames, kFadeBlack);
}

bool IsFadeIdle()
{
    return !GetFadeOverlay().IsBusy();
}
