#pragma once

// The BMP reader behind DecodeImage: the header of 12, 40, 56, 108 or 124 bytes; 1, 4 or 8 bits
// a pixel after a palette, uncompressed or (8 and 4 bits) run-length encoded; 16, 24 or 32 bits
// a pixel, with masks of their own or not, a colour table before them or not; rows stored
// bottom up or (uncompressed) top down. ReadBmpSize and DecodeBmp give the reason they refuse a
// file, or null.

#include <cstddef>
#include <cstdint>

namespace dx {

// Whether the bytes are this reader's: they start as a BMP does, whatever follows.
bool IsBmp(const uint8_t* data, size_t size);

// The file's width and its count of rows (whichever way they are stored), as its header gives
// them.
const char* ReadBmpSize(const uint8_t* data, size_t size, int* width, int* height);

// The pixels, in A8R8G8B8 with row 0 at the top, into rows of `pitch` bytes at `rows`, as many
// and as wide as ReadBmpSize gave (a size the caller has taken).
const char* DecodeBmp(const uint8_t* data, size_t size, void* rows, size_t pitch);

} // namespace dx
