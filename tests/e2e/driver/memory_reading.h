#pragma once

#include "game_view.h"

// What the soak reads of the memory of the process the game plays in. The reading is taken by
// that process itself, at the start of a frame (the key source's call, after the frame before
// has ended), as the memory the game holds: the heap's blocks in use, which neither the heap's
// free pages nor the order blocks were freed in move, less what the game holds that changes
// with what has been drawn and walked rather than with what is kept:
// - the recording backend's logs, cleared first: they hold up to 4,096 draws with their
//   uniforms between their cuts, some megabytes that come and go;
// - the textures' pixels: a texture holds its image file until it is first drawn, and a reset
//   of the device (F2) makes every texture's pixels again;
// - the walker's floor grid: the soak's own, of the stage walked on last.
// The content it was taken with tells which of the game's caches' entries were held then.
namespace e2e {

struct MemoryReading {
    double residentKb = -1.0; // the process's resident memory; -1 when it could not be read
    double heldKb = 0.0; // the memory the game holds, as above
    long content = 0; // ContentCode of the caches' entries then
};

MemoryReading TakeMemoryReading();

// The heap's blocks in use, in KB: glibc's count, or the sanitizer's allocator's where one runs.
double HeapInUseKb();

// One number for what the game's caches hold now: the same exactly when each count is (each
// held to 32,767).
long ContentCode(const CacheCounts& counts);

} // namespace e2e
