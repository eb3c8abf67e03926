#include "platform/d3dx/image_decode.h"

#include "platform/d3dx/bmp_decode.h"
#include "platform/d3dx/crc32.h"
#include "platform/os/large_memory.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string_view>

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
uint32_t Argb(const uint8_t* p, int channels)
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

bool IsPng(const uint8_t* data, size_t size)
{
    return size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
}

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

// The reason for refusing a PNG (a file with the signature): a chunk up to IEND that runs past
// the end of the file (its length, type and CRC, or the data its length declares), one of the
// first `crcChunks` chunks that does not match its CRC (over its type and data), or a file that
// ends where a chunk would start before IEND came. Empty when all is whole. Bytes after IEND are
// not read.
std::string ChunkFault(const uint8_t* data, size_t size, size_t crcChunks)
{
    for (size_t at = 8;; crcChunks -= crcChunks > 0) {
        if (at == size)
            return "PNG ends before its IEND chunk";
        if (size - at < 12)
            return "PNG chunk " + (size - at >= 8 ? ChunkName(data + at + 4) : "????")
                + " runs past the end of the file";
        const uint8_t* type = data + at + 4;
        const uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12)
            return "PNG chunk " + ChunkName(type) + " runs past the end of the file";
        if (crcChunks > 0 && Crc32(type, 4 + size_t(length)) != BigEndian32(type + 4 + length) && kCrcRefuses)
            return "PNG chunk " + ChunkName(type) + " does not match its CRC";
        if (std::memcmp(type, "IEND", 4) == 0)
            return {};
        at += 12 + size_t(length);
    }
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
    // The rest of the final block, then IEND right after the last IDAT chunk.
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
// the image. False (rows partly written) for any other file, which libpng then decodes.
bool DecodeStoredPng(const uint8_t* data, size_t size, void* rows, size_t pitch)
{
    if (size < 33 || !IsPng(data, size) || BigEndian32(data + 8) != 13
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

// One read of a PNG through libpng's progressive reader, which inflates the image data only as
// far as the rows need and ignores what follows them: the size alone (without rows), or the
// pixels into `height` rows of `pitch` bytes at `rows`. Each read keeps its own reason.
struct LibpngRead {
    unsigned char* rows = nullptr;
    size_t pitch = 0;
    uint32_t width = 0, height = 0;
    bool interlaced = false;
    uint32_t rowsToCome = 0; // of every pass
    char reason[160] = {};
};

void OnLibpngError(png_structp png, png_const_charp message)
{
    auto* read = static_cast<LibpngRead*>(png_get_error_ptr(png));
    std::snprintf(read->reason, sizeof read->reason, "PNG data could not be decoded: %s", message);
    png_longjmp(png, 1);
}

// Warnings tell of what libpng passes over (image data after the last row, a damaged tRNS):
// nothing to show.
void OnLibpngWarning(png_structp, png_const_charp)
{
}

// The header, read when the image data starts: the size, and for the pixels 8-bit RGBA rows
// whatever the file holds (palettes and bit depths below 8 expanded, a transparent colour made
// alpha, 16 bits cut to their high byte, grey made RGB, opaque where there is no alpha).
void OnLibpngInfo(png_structp png, png_infop info)
{
    auto* read = static_cast<LibpngRead*>(png_get_progressive_ptr(png));
    read->width = png_get_image_width(png, info);
    read->height = png_get_image_height(png, info);
    if (!read->rows) {
        png_process_data_pause(png, 0);
        return;
    }
    read->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    read->rowsToCome = read->interlaced ? 0 : read->height;
    for (int pass = 0; read->interlaced && pass < 7; ++pass)
        if (PNG_PASS_COLS(read->width, pass) > 0)
            read->rowsToCome += PNG_PASS_ROWS(read->height, pass);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
}

// A row of a pass (of the image, when it is not interlaced), spread to its pixels.
void OnLibpngRow(png_structp png, png_bytep row, png_uint_32 number, int pass)
{
    auto* read = static_cast<LibpngRead*>(png_get_progressive_ptr(png));
    if (read->rowsToCome == 0)
        return;
    --read->rowsToCome;
    const uint32_t y = read->interlaced ? PNG_ROW_FROM_PASS_ROW(number, pass) : number;
    const uint32_t first = read->interlaced ? PNG_PASS_START_COL(pass) : 0;
    const uint32_t step = read->interlaced ? 1u << PNG_PASS_COL_SHIFT(pass) : 1;
    auto* out = reinterpret_cast<uint32_t*>(read->rows + y * read->pitch);
    for (uint32_t x = first; x < read->width; x += step, row += 4)
        out[x] = Argb(row, 4);
}

// Runs libpng over a PNG whose chunks the walk has found whole: false, with the read's reason,
// when it refuses it. The walk has judged the CRCs, which cover the image data too, so libpng
// checks neither them nor the data's Adler-32; it reads no chunk but IHDR, PLTE, tRNS, IDAT and
// IEND.
bool RunLibpng(const uint8_t* data, size_t size, LibpngRead* read)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, read, OnLibpngError, OnLibpngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(read->reason, sizeof read->reason, "PNG decoder could not be made");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        png_set_progressive_read_fn(png, read, OnLibpngInfo, OnLibpngRow, nullptr);
        png_process_data(png, info, const_cast<png_bytep>(data), size);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return read->reason[0] == '\0';
}

} // namespace

bool ReadImageSize(const void* data, size_t size, int* width, int* height, std::string* error)
{
    if (!data || size == 0)
        return Fail(error, "empty image data");
    if (size > static_cast<size_t>(INT_MAX))
        return Fail(error, "image data too large");
    int w = 0, h = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (IsBmp(bytes, size)) {
        if (const char* reason = ReadBmpSize(bytes, size, &w, &h))
            return Fail(error, reason);
    } else if (!IsPng(bytes, size)) {
        return Fail(error, "image is neither a PNG nor a BMP");
    } else if (const std::string fault = ChunkFault(bytes, size, 1);
               !fault.empty()) { // chunks whole, IHDR's CRC
        return Fail(error, fault);
    } else {
        LibpngRead read;
        if (!RunLibpng(bytes, size, &read))
            return Fail(error, read.reason);
        w = static_cast<int>(std::min<uint32_t>(read.width, INT_MAX));
        h = static_cast<int>(std::min<uint32_t>(read.height, INT_MAX));
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return Fail(error, "image size out of range");
    *width = w;
    *height = h;
    return true;
}

bool DecodeImageInto(const void* data, size_t size, void* rows, size_t pitch, std::string* error)
{
    int w = 0, h = 0;
    if (!ReadImageSize(data, size, &w, &h, error))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (IsBmp(bytes, size)) {
        const char* reason = DecodeBmp(bytes, size, rows, pitch);
        return !reason || Fail(error, reason);
    }
    if (const std::string fault = ChunkFault(bytes, size, SIZE_MAX); !fault.empty())
        return Fail(error, fault);
    if (DecodeStoredPng(bytes, size, rows, pitch))
        return true;
    LibpngRead read;
    read.rows = static_cast<unsigned char*>(rows);
    read.pitch = pitch;
    if (!RunLibpng(bytes, size, &read))
        return Fail(error, read.reason);
    if (read.rowsToCome > 0)
        return Fail(error, "PNG image data could not be decoded to its last row");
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
