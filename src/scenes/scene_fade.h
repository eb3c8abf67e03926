#pragma once

// The screen fades the scenes share: the fade overlay over 30 frames in black.

// From black to clear.
void StartFadeFromBlack();
// From clear to black.
void StartFadeToBlack();
// Whether no fade runs; scenes poll it before the system update steps the overlay.
bool IsFadeIdle();
