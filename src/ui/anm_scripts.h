#pragma once

#include "ui/anm_script.h"

// The shared 2D animation scripts.

// Alpha 255, down by 128 over 30 frames, back up over 30; repeats every 60 frames.
extern const AnmCommand AnmPulse128[];
// The same pulse with 64.
extern const AnmCommand AnmPulse64[];
// Alpha 255, down by 128 over 120 frames, back up over 120; repeats every 240 frames.
extern const AnmCommand AnmSlowPulse[];
// Alpha 255 and 128 in turn every 5 frames, ending opaque after 21 frames.
extern const AnmCommand AnmBlink[];
// The blink, then a 10-frame fade out and the sprite hidden at frame 36.
extern const AnmCommand AnmBlinkOut[];

// Every shared script with its name and length, for checks over all of them.
struct AnmScriptEntry {
    const char* name;
    const AnmCommand* commands;
    int count;
};
extern const AnmScriptEntry kSharedAnmScripts[];
extern const int kSharedAnmScriptCount;
