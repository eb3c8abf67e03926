#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dx {

// A decoded image in A8R8G8B8: one uint32 0xAARRGGBB per pixel, row 0 at the top,
// exactly the file's width and height.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Decodes a PNG or a BMP of at most 4096 pixels a side. A PNG with a chunk that runs past the
// end of the file or does not match its CRC, one that ends before its IEND chunk, and one whose
// image data is damaged or ends before the last row are refused; its image data is inflated
// only as far as the rows go, and the rest is ignored. A BMP has 1, 4 or 8 bits a pixel after
// its palette (8 and 4 bits also run-length encoded), or 16, 24 or 32 (a colour table before
// the pixels is skipped), its rows stored bottom up or (uncompressed) top down. Images without
// alpha read as opaque; pixels that index past the palette read opaque black, and those a
// BMP's runs leave unwritten read palette entry 0.
// On failure returns false and puts a short reason of this file's own into *error (when given).
bool DecodeImage(const void* data, size_t size, Image* out, std::string* error = nullptr);
// The two steps of DecodeImage, for a caller that has its own storage: the image's size as
// the file gives it (false, with the reason, for a file DecodeImage refuses at once), then
// the pixels into `height` rows of `pitch` bytes at `rows`.
bool ReadImageSize(const void* data, size_t size, int* width, int* height, std::string* error = nullptr);
bool DecodeImageInto(const void* data, size_t size, void* rows, size_t pitch, std::string* error = nullptr);

} // namespace dx
