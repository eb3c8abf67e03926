#pragma once

#include <cstdint>

// The presentation the F2 key asks for; the graphics device reads the first three fields
// when it changes resolution.
struct WindowMode {
    std::int32_t requestedWidth = 0; // 0 until the first F2 press
    std::int32_t requestedHeight = 0;
    std::int32_t windowed = 1; // 1 windowed, 0 full screen
    std::int32_t sizeIndex = 2; // 0: 640 x 360, 1: 800 x 450, 2: 1280 x 720, 3: full screen
};

WindowMode& GetWindowMode();

// Set when F2 acts; cleared in the first frame in which F2 is not newly pressed.
std::int32_t& GetF2Guard();

// F2 steps the window through full screen at the desktop size, 640 x 360, 800 x 450 and
// 1280 x 720, each centred on the desktop; Escape (held) destroys the main window. Reads
// this frame's key bytes and edges in the system context.
void HandleWindowKeys();
