#include "platform/d3dx/image_decode.h"

#include "platform/os/large_memory.h"

#include <algorithm>
#include <climits>
#include <optional>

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

// The palette of a BMP of 1, 4 or 8 bits a pixel: the entries of `entryBytes` each that the file
// holds from `startsAt` up to the pixels at `pixelsAt`, the entries stb_image reads of them, and
// the entries the pixels can index.
struct BmpPalette {
    uint32_t pixelsAt = 0;
    size_t startsAt = 0;
    int entryBytes = 4;
    int64_t held = 0;
    int64_t read = 0;
    int indexable = 0;
    // stb_image counts the entries of the old core header's file as if that header had 24
    // bytes: it reads 4 entries fewer than the file holds and skips them.
    size_t unreadBytes = 0;
};

// The palette of a BMP of 1, 4 or 8 bits a pixel; nullopt for any other image. Bytes past the
// end read as zeros, as they do to stb_image.
std::optional<BmpPalette> PaletteOfBmp(const stbi_uc* data, size_t size)
{
    auto byte = [&](size_t at) -> uint32_t { return at < size ? data[at] : 0; };
    auto le32
        = [&](size_t at) { return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24; };
    if (byte(0) != 'B' || byte(1) != 'M')
        return std::nullopt;
    const uint32_t headerSize = le32(14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return std::nullopt;
    const bool core = headerSize == 12; // 16-bit sides, entries of 3 bytes
    const uint32_t bits = byte(core ? 24 : 28) | byte(core ? 25 : 29) << 8;
    if (bits != 1 && bits != 4 && bits != 8)
        return std::nullopt;
    BmpPalette palette;
    palette.pixelsAt = le32(10);
    palette.startsAt = 14 + headerSize;
    palette.entryBytes = core ? 3 : 4;
    palette.unreadBytes = core ? 12 : 0;
    const int64_t bytes = int64_t(palette.pixelsAt) - int64_t(palette.startsAt);
    palette.held = bytes >= 0 ? bytes / palette.entryBytes : -1;
    // C's division and shift, as stb_image has them.
    palette.read = core ? (bytes - 12) / 3 : bytes >> 2;
    palette.indexable = 1 << bits;
    return palette;
}

// stb_image reads a BMP's palette into a table whose entries past the ones it reads stay
// unset, so a pixel indexing past them would show whatever the stack held. A palette BMP of
// which it would read fewer entries than the pixels can index is decoded from this copy: the
// header, the file's entries, zero entries up to the full palette, the bytes it skips, the
// pixels (their offset moved along). Such pixels read black. Empty when no copy is needed.
std::vector<stbi_uc> WithFullPalette(const stbi_uc* data, size_t size)
{
    const std::optional<BmpPalette> palette = PaletteOfBmp(data, size);
    if (!palette || palette->held <= 0 || palette->read >= palette->indexable)
        return {};
    const size_t entries = static_cast<size_t>(std::min<int64_t>(palette->held, palette->indexable));
    const size_t fileEntriesEnd = palette->startsAt + entries * palette->entryBytes;
    std::vector<stbi_uc> copy(data, data + std::min(size, fileEntriesEnd));
    copy.resize(palette->startsAt + static_cast<size_t>(palette->indexable) * palette->entryBytes
        + palette->unreadBytes); // zeros, also for entries cut off by the end
    const auto pixelsAt = static_cast<uint32_t>(copy.size());
    if (palette->pixelsAt < size)
        copy.insert(copy.end(), data + palette->pixelsAt, data + size);
    for (int i = 0; i < 4; ++i)
        copy[10 + i] = static_cast<stbi_uc>(pixelsAt >> (8 * i));
    return copy;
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
    if (const std::optional<BmpPalette> palette = PaletteOfBmp(bytes, size); palette && palette->held <= 0)
        return Fail(error, "BMP palette missing");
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
    const std::vector<stbi_uc> filled = WithFullPalette(static_cast<const stbi_uc*>(data), size);
    if (filled.size() > static_cast<size_t>(INT_MAX))
        return Fail(error, "image data too large");
    const stbi_uc* bytes = filled.empty() ? static_cast<const stbi_uc*>(data) : filled.data();
    const size_t length = filled.empty() ? size : filled.size();
    // The file's own channels, spread to A8R8G8B8 here: no converted copy of the image.
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(length), &w, &h, &channels, 0);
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
