#include "platform/d3dx/image_decode.h"

#include "platform/os/large_memory.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_MALLOC(bytes) plat::AllocateLarge(bytes)
#define STBI_REALLOC_SIZED(block, oldBytes, newBytes) plat::ReallocateLarge(block, oldBytes, newBytes)
#define STBI_FREE(block) plat::FreeLarge(block)
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace dx {

namespace {

// The largest side accepted; anything bigger is taken as a corrupt header.
constexpr int kMaxSide = 4096;

bool Fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

// A BMP of 1, 4 or 8 bits a pixel: stb_image reads its palette into a table whose entries past
// the file's palette stay unset, so a pixel whose index lies past the palette would show
// whatever the stack held. Such files are not read.
bool IsPaletteBmp(const stbi_uc* data, size_t size)
{
    constexpr size_t kHeaderSizeAt = 14;
    if (size < kHeaderSizeAt + 16 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t headerSize = data[14] | data[15] << 8 | data[16] << 16 | uint32_t(data[17]) << 24;
    const size_t bitsAt = headerSize == 12 ? 24 : 28; // the old core header has 16-bit sides
    return (data[bitsAt] | data[bitsAt + 1] << 8) < 16;
}

// One pixel of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels as 0xAARRGGBB.
uint32_t Argb(const stbi_uc* p, int channels)
{
    switch (channels) {
    case 1:
        return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
    case 2:
        return uint32_t(p[1]) << 24 | uint32_t(p[0]) * 0x010101u;
    case 3:
        return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    default:
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
}

} // namespace

bool ReadImageSize(const void* data, size_t size, int* width, int* height, std::string* error)
{
    if (!data || size == 0)
        return Fail(error, "empty image data");
    if (size > static_cast<size_t>(INT_MAX))
        return Fail(error, "image data too large");
    int w = 0, h = 0, channels = 0;
    const auto* bytes = static_cast<const stbi_uc*>(data);
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels))
        return Fail(error, stbi_failure_reason());
    if (IsPaletteBmp(bytes, size))
        return Fail(error, "BMPs of fewer than 16 bits a pixel are not read");
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return Fail(error, "image size out of range");
    *width = w;
    *height = h;
    return true;
}

bool DecodeImageInto(const void* data, size_t size, void* rows, size_t pitch, std::string* error)
{
    int w = 0, h = 0, channels = 0;
    if (!ReadImageSize(data, size, &w, &h, error))
        return false;
    // The file's own channels, spread to A8R8G8B8 here: no converted copy of the image.
    stbi_uc* decoded = stbi_load_from_memory(
        static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &channels, 0);
    if (!decoded)
        return Fail(error, stbi_failure_reason());
    for (int y = 0; y < h; ++y) {
        const stbi_uc* p = decoded + static_cast<size_t>(y) * w * channels;
        auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(rows) + y * pitch);
        for (int x = 0; x < w; ++x, p += channels)
            row[x] = Argb(p, channels);
    }
    stbi_image_free(decoded);
    return true;
}

bool DecodeImage(const void* data, size_t size, Image* out, std::string* error)
{
    int w = 0, h = 0;
    if (!ReadImageSize(data, size, &w, &h, error))
        return false;
    std::vector<uint32_t> pixels = plat::LargeZeroedVector<uint32_t>(static_cast<size_t>(w) * h);
    if (!DecodeImageInto(data, size, pixels.data(), static_cast<size_t>(w) * 4, error))
        return false;
    out->width = w;
    out->height = h;
    out->pixels = std::move(pixels);
    return true;
}

} // namespace dx
