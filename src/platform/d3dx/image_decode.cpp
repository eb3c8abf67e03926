#include "platform/d3dx/image_decode.h"

#include "platform/d3dx/bmp_decode.h"
#include "platform/d3dx/crc32.h"
#include "platform/os/large_memory.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_MALLOC(bytes) plat::AllocateLarge(bytes)
#define STBI_REALLOC_SIZED(block, oldBytes, newBytes) plat::ReallocateLarge(block, oldBytes, newBytes)
#define STBI_FREE(block) plat::FreeLarge(block)
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace dx {

namespace {

// The largest side accepted; anything bigger is taken as a corrupt header.
constexpr int kMaxSide = 4096;

bool Fail(std::string* error, std::string_view reason)
{
    if (error)
        error->assign(reason);
    return false;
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

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

constexpr uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

// A fuzzing build reads past a chunk that does not match its CRC, so that the inputs the fuzzer
// mutates reach the decoder behind the check.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kCrcRefuses = false;
#else
constexpr bool kCrcRefuses = true;
#endif

// A chunk's type as a message names it; a byte that is no letter reads as '?'.
std::string ChunkName(const uint8_t* type)
{
    std::string name(type, type + 4);
    for (char& c : name)
        c = std::isalpha(static_cast<unsigned char>(c)) ? c : '?';
    return name;
}

// The reason for refusing a PNG: a chunk up to IEND that runs past the end of the file (its
// length, type and CRC, or the data its length declares), or one of the first `crcChunks`
// chunks that does not match its CRC (over its type and data). Empty when all is whole, and for
// a file without the PNG signature. Bytes after IEND are not read, and a file that ends where
// a chunk would start is left to the decoder.
std::string ChunkFault(const uint8_t* data, size_t size, size_t crcChunks)
{
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0)
        return {};
    for (size_t at = 8; at < size; crcChunks -= crcChunks > 0) {
        const uint8_t* type = data + at + 4;
        if (size - at < 12 || BigEndian32(data + at) > size - at - 12)
            return "PNG chunk " + (size - at >= 8 ? ChunkName(type) : "????") + " runs past the end of the file";
        const uint32_t length = BigEndian32(data + at);
        if (crcChunks > 0 && Crc32(type, 4 + size_t(length)) != BigEndian32(type + 4 + length) && kCrcRefuses)
            return "PNG chunk " + ChunkName(type) + " does not match its CRC";
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += 12 + size_t(length);
    }
    return {};
}

// The data of a PNG's zlib stream of stored (uncompressed) deflate blocks, read across its
// IDAT chunks. Read fails on anything else: a compressed block, a broken block header, a
// chunk other than IDAT before the data ends.
class StoredBlocks {
public:
    StoredBlocks(const uint8_t* data, size_t size, size_t firstChunk)
        : data_(data)
        , size_(size)
        , next_(firstChunk)
    {
    }
    // The zlib header: deflate, no preset dictionary.
    bool ReadHeader()
    {
        uint8_t zlib[2];
        return ReadStream(zlib, 2) && (zlib[0] & 0x0F) == 8 && (zlib[0] << 8 | zlib[1]) % 31 == 0
            && !(zlib[1] & 0x20);
    }
    // The next n bytes of block data (skipped when out is null).
    bool Read(uint8_t* out, size_t n)
    {
        while (n > 0) {
            if (blockLeft_ == 0 && !NextBlock())
                return false;
            const size_t step = std::min(n, blockLeft_);
            if (!ReadStream(out, step))
                return false;
            out = out ? out + step : nullptr;
            blockLeft_ -= step;
            n -= step;
        }
        return true;
    }
    // The rest of the final block, then IEND after the last IDAT chunk: what stb_image reads
    // before it takes the image.
    bool Finish()
    {
        for (;;) {
            if (!ReadStream(nullptr, blockLeft_))
                return false;
            blockLeft_ = 0;
            if (final_)
                break;
            if (!NextBlock())
                return false;
        }
        while (NextChunk()) { }
        return size_ - next_ >= 8 && std::memcmp(data_ + next_ + 4, "IEND", 4) == 0;
    }

private:
    bool NextBlock()
    {
        uint8_t block[5];
        if (final_ || !ReadStream(block, 5) || (block[0] & 0x06) != 0 || (block[1] ^ block[3]) != 0xFF
            || (block[2] ^ block[4]) != 0xFF)
            return false;
        final_ = block[0] & 1;
        blockLeft_ = size_t(block[1]) | size_t(block[2]) << 8;
        return true;
    }
    bool ReadStream(uint8_t* out, size_t n)
    {
        while (n > 0) {
            if (at_ == end_ && !NextChunk())
                return false;
            const size_t step = std::min(n, end_ - at_);
            if (out) {
                std::memcpy(out, data_ + at_, step);
                out += step;
            }
            at_ += step;
            n -= step;
        }
        return true;
    }
    bool NextChunk()
    {
        if (size_ - next_ < 12)
            return false;
        const uint32_t length = BigEndian32(data_ + next_);
        if (std::memcmp(data_ + next_ + 4, "IDAT", 4) != 0 || length > size_ - next_ - 12)
            return false;
        at_ = next_ + 8;
        end_ = at_ + length;
        next_ = end_ + 4;
        return true;
    }

    const uint8_t* data_;
    size_t size_, next_, at_ = 0, end_ = 0;
    size_t blockLeft_ = 0;
    bool final_ = false;
};

// The fast way for PNGs such as the glyph atlases: 8 bits a channel, not interlaced, only
// IHDR, IDAT and IEND chunks, the image data in stored deflate blocks and every row
// unfiltered. Each row is spread to A8R8G8B8 from the file's bytes, with no decoded copy of
// the image. False (rows partly written) for any other file, which stb_image then decodes.
bool DecodeStoredPng(const uint8_t* data, size_t size, void* rows, size_t pitch)
{
    if (size < 33 || std::memcmp(data, kPngSignature, 8) != 0 || BigEndian32(data + 8) != 13
        || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t* header = data + 16;
    const uint32_t width = BigEndian32(header), height = BigEndian32(header + 4);
    const uint8_t type = header[9];
    const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 0;
    if (header[8] != 8 || channels == 0 || header[10] != 0 || header[11] != 0 || header[12] != 0 || width == 0
        || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    StoredBlocks stream(data, size, 33);
    if (!stream.ReadHeader())
        return false;
    std::vector<uint8_t> row(1 + size_t(width) * channels);
    for (uint32_t y = 0; y < height; ++y) {
        if (!stream.Read(row.data(), row.size()) || row[0] != 0)
            return false;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(rows) + y * pitch);
        const uint8_t* p = row.data() + 1;
        for (uint32_t x = 0; x < width; ++x, p += channels)
            out[x] = Argb(p, channels);
    }
    return stream.Finish();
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
    if (IsBmp(bytes, size)) {
        if (const char* reason = ReadBmpSize(bytes, size, &w, &h))
            return Fail(error, reason);
    } else if (const std::string fault = ChunkFault(bytes, size, 1); !fault.empty()) { // chunks whole, IHDR's CRC
        return Fail(error, fault);
    } else if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
        return Fail(error, stbi_failure_reason());
    }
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
    const auto* bytes = static_cast<const stbi_uc*>(data);
    if (IsBmp(bytes, size)) {
        const char* reason = DecodeBmp(bytes, size, rows, pitch);
        return !reason || Fail(error, reason);
    }
    if (const std::string fault = ChunkFault(bytes, size, SIZE_MAX); !fault.empty())
        return Fail(error, fault);
    if (DecodeStoredPng(bytes, size, rows, pitch))
        return true;
    // The file's own channels, spread to A8R8G8B8 here: no converted copy of the image.
    stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 0);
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
