#include "bmp_fixture.h"
#include "platform/d3dx/image_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A copy of stb_image of the test's own, with its BMP reader (the game's reads only PNGs with it),
// to compare with.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

std::vector<unsigned char> Encode(int w, int h, int comp, const std::vector<unsigned char>& px, bool bmp)
{
    std::vector<unsigned char> out;
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<unsigned char>*>(ctx);
        v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (bmp)
        stbi_write_bmp_to_func(sink, &out, w, h, comp, px.data());
    else
        stbi_write_png_to_func(sink, &out, w, h, comp, px.data(), w * comp);
    return out;
}

// Bits of a deflate stream, first bit in the lowest bit of each byte.
class DeflateBits {
public:
    // A value of `count` bits, lowest bit first (block headers, extra bits).
    void Value(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1);
    }
    // A Huffman code of `count` bits, highest bit first.
    void Code(uint32_t code, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            Bit((code >> i) & 1);
    }
    std::vector<unsigned char> bytes;

private:
    void Bit(uint32_t bit)
    {
        if (used_ % 8 == 0)
            bytes.push_back(0);
        bytes.back() |= static_cast<unsigned char>(bit << (used_++ % 8));
    }
    int used_ = 0;
};

void PutChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data)
{
    auto put32 = [&](uint32_t v) {
        for (int shift : { 24, 16, 8, 0 })
            png.push_back(static_cast<unsigned char>(v >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = start; i < png.size(); ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put32(~crc);
}

// A PNG of these chunks after the signature, each with its right CRC.
std::vector<unsigned char> Png(const std::vector<std::pair<const char*, std::vector<unsigned char>>>& chunks)
{
    std::vector<unsigned char> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    for (const auto& [type, data] : chunks)
        PutChunk(png, type, data);
    return png;
}

// A zlib stream of `raw` in stored deflate blocks of at most `block` bytes.
std::vector<unsigned char> StoredZlib(const std::vector<unsigned char>& raw, size_t block = 65535)
{
    std::vector<unsigned char> zlib = { 0x78, 0x01 };
    uint32_t a = 1, b = 0;
    for (unsigned char v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min(block, raw.size() - at);
        zlib.push_back(at + n == raw.size() ? 1 : 0);
        zlib.insert(zlib.end(),
            { static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8) });
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (n == 0)
            break;
    }
    for (int shift : { 24, 16, 8, 0 })
        zlib.push_back(static_cast<unsigned char>((b << 16 | a) >> shift));
    return zlib;
}

// A 4 x 1 grey PNG whose one row is the filter byte 0 and the grey 0x41, then a copy of
// three bytes from distance code 30, which deflate reserves.
std::vector<unsigned char> PngWithReservedDistance()
{
    DeflateBits bits;
    bits.Value(1, 1); // the last block
    bits.Value(1, 2); // fixed Huffman codes
    bits.Code(0x30 + 0x00, 8); // literal 0
    bits.Code(0x30 + 0x41, 8); // literal 0x41
    bits.Code(1, 7); // length code 257: three bytes
    bits.Code(30, 5); // distance code 30
    bits.Code(0, 7); // end of block
    std::vector<unsigned char> zlib = { 0x78, 0x01 };
    zlib.insert(zlib.end(), bits.bytes.begin(), bits.bytes.end());
    zlib.insert(zlib.end(), { 0, 0, 0, 0 }); // the checksum, which the decoder does not check
    return Png({ { "IHDR", { 0, 0, 0, 4, 0, 0, 0, 1, 8, 0, 0, 0, 0 } }, { "IDAT", zlib }, { "IEND", {} } });
}

// 76 bytes: a PNG of 4 x 2 RGBA pixels whose image data is a zlib stream whose first deflate
// block has the reserved type 3, every CRC right.
const std::vector<unsigned char> kPngWithReservedBlockType = {
    0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', //
    0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 2, 8, 6, 0, 0, 0, 0x7F, 0xA8, 0x7D, 0x63, //
    0, 0, 0, 19, 'I', 'D', 'A', 'T', 0x78, 0x01, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0x34, 0x08, 0x7C, 0x5D, //
    0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82, //
};

TEST(D3dxImage, PngKeepsSizeAlphaAndTopRow)
{
    // 3 x 2, non-power-of-two; row 0: red, green, blue (alpha 10, 20, 30); row 1 white.
    std::vector<unsigned char> px = { 255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255 };
    auto file = Encode(3, 2, 4, px, false);
    dx::Image img;
    ASSERT_TRUE(dx::DecodeImage(file.data(), file.size(), &img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels[0], 0x0AFF0000u);
    EXPECT_EQ(img.pixels[1], 0x1400FF00u);
    EXPECT_EQ(img.pixels[2], 0x1E0000FFu);
    EXPECT_EQ(img.pixels[3], 0xFFFFFFFFu);
}

TEST(D3dxImage, Bmp24ReadsOpaqueWithRowZeroAtTop)
{
    std::vector<unsigned char> px = { 10, 20, 30, 40, 50, 60 }; // 1 x 2: top, bottom
    auto file = Encode(1, 2, 3, px, true);
    dx::Image img;
    ASSERT_TRUE(dx::DecodeImage(file.data(), file.size(), &img));
    ASSERT_EQ(img.pixels.size(), 2u);
    EXPECT_EQ(img.pixels[0], 0xFF0A141Eu);
    EXPECT_EQ(img.pixels[1], 0xFF28323Cu);
}

// PNGs of every channel count read as the same A8R8G8B8 pixels, whichever way they are
// decoded: into an image, or into rows of a wider pitch.
TEST(D3dxImage, PngsOfOneToFourChannelsReadAsArgb)
{
    struct Case {
        int channels;
        std::vector<unsigned char> px; // 2 x 1
        uint32_t left, right;
    };
    const Case cases[] = {
        { 1, { 0x10, 0xF0 }, 0xFF101010u, 0xFFF0F0F0u },
        { 2, { 0x10, 0x80, 0xF0, 0x00 }, 0x80101010u, 0x00F0F0F0u },
        { 3, { 1, 2, 3, 4, 5, 6 }, 0xFF010203u, 0xFF040506u },
        { 4, { 1, 2, 3, 4, 5, 6, 7, 8 }, 0x04010203u, 0x08050607u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        auto file = Encode(2, 1, c.channels, c.px, false);
        dx::Image img;
        ASSERT_TRUE(dx::DecodeImage(file.data(), file.size(), &img));
        EXPECT_EQ(img.pixels, (std::vector<uint32_t> { c.left, c.right }));
        int w = 0, h = 0;
        ASSERT_TRUE(dx::ReadImageSize(file.data(), file.size(), &w, &h));
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 1);
        std::vector<uint32_t> rows(4, 0xDEADBEEFu); // a pitch of 16 bytes
        ASSERT_TRUE(dx::DecodeImageInto(file.data(), file.size(), rows.data(), 16));
        EXPECT_EQ(rows, (std::vector<uint32_t> { c.left, c.right, 0xDEADBEEFu, 0xDEADBEEFu }));
    }
}

// A PNG as the glyph atlases are written: the image data in stored deflate blocks of at most
// `block` bytes, split into IDAT chunks of at most `chunk` bytes, each row with this filter
// byte (the bytes after it are the pixels as they are, whatever the filter).
struct StoredPng {
    int w = 0, h = 0, channels = 0;
    std::vector<unsigned char> px;
    size_t block = 65535, chunk = 1 << 20;
    unsigned char filter = 0;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> extraChunks; // before IDAT
    bool iend = true;

    static uint32_t Crc(const std::string& type, const std::vector<unsigned char>& data)
    {
        uint32_t c = 0xFFFFFFFFu;
        auto add = [&c](unsigned char b) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        };
        for (char t : type)
            add(static_cast<unsigned char>(t));
        for (unsigned char b : data)
            add(b);
        return ~c;
    }
    static void Put32(std::vector<unsigned char>& out, uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<unsigned char>(v >> s));
    }
    static void Chunk(
        std::vector<unsigned char>& out, const std::string& type, const std::vector<unsigned char>& data)
    {
        Put32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), data.begin(), data.end());
        Put32(out, Crc(type, data));
    }
    std::vector<unsigned char> Bytes() const
    {
        std::vector<unsigned char> raw;
        for (int y = 0; y < h; ++y) {
            raw.push_back(filter);
            raw.insert(
                raw.end(), px.begin() + size_t(y) * w * channels, px.begin() + size_t(y + 1) * w * channels);
        }
        const std::vector<unsigned char> zlib = StoredZlib(raw, block);
        std::vector<unsigned char> out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
        std::vector<unsigned char> ihdr;
        Put32(ihdr, w);
        Put32(ihdr, h);
        const unsigned char types[] = { 0, 0, 4, 2, 6 };
        ihdr.insert(ihdr.end(), { 8, types[channels], 0, 0, 0 });
        Chunk(out, "IHDR", ihdr);
        for (const auto& [type, data] : extraChunks)
            Chunk(out, type, data);
        for (size_t at = 0; at < zlib.size(); at += chunk)
            Chunk(out, "IDAT",
                std::vector<unsigned char>(
                    zlib.begin() + at, zlib.begin() + std::min(zlib.size(), at + chunk)));
        if (iend)
            Chunk(out, "IEND", {});
        return out;
    }
};

// What stb_image makes of a file, as A8R8G8B8 (empty when it refuses it).
std::vector<uint32_t> StbPixels(const std::vector<unsigned char>& file)
{
    int w = 0, h = 0, n = 0;
    stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
    std::vector<uint32_t> px;
    for (int i = 0; p && i < w * h; ++i)
        px.push_back(uint32_t(p[i * 4 + 3]) << 24 | uint32_t(p[i * 4]) << 16 | uint32_t(p[i * 4 + 1]) << 8
            | p[i * 4 + 2]);
    stbi_image_free(p);
    return px;
}

// The pixels of a file as DecodeImage gives them, the same when decoded into rows of a wider
// pitch; empty, with the reason, when it is refused. The file is read from a copy of exactly its
// size, so that the address sanitizer sees any read past its end.
std::vector<uint32_t> Decoded(const std::vector<unsigned char>& bytes, std::string* error)
{
    const std::vector<unsigned char> file(bytes);
    dx::Image img;
    if (!dx::DecodeImage(file.data(), file.size(), &img, error))
        return {};
    const size_t pitch = static_cast<size_t>(img.width + 1) * 4;
    std::vector<uint32_t> rows(static_cast<size_t>(img.width + 1) * img.height, 0xDEADBEEFu);
    EXPECT_TRUE(dx::DecodeImageInto(file.data(), file.size(), rows.data(), pitch));
    for (int y = 0; y < img.height; ++y) {
        const auto row = rows.begin() + static_cast<ptrdiff_t>(y) * (img.width + 1);
        EXPECT_TRUE(
            std::equal(row, row + img.width, img.pixels.begin() + static_cast<ptrdiff_t>(y) * img.width))
            << "row " << y;
        EXPECT_EQ(row[img.width], 0xDEADBEEFu) << "row " << y;
    }
    return img.pixels;
}

// A file read as stb_image reads it, or refused as it refuses it.
void ExpectReadAsStbImageReadsIt(const std::vector<unsigned char>& file, bool reads)
{
    const std::vector<uint32_t> want = StbPixels(file);
    ASSERT_EQ(want.empty(), !reads);
    std::string error;
    EXPECT_EQ(Decoded(file, &error), want) << error;
    EXPECT_EQ(error.empty(), reads) << error;
}

// PNGs of stored blocks read as stb_image reads them, however their rows, blocks and chunks
// fall, and what stb_image refuses is refused.
TEST(D3dxImage, StoredPngsReadAsStbImageReadsThem)
{
    std::vector<unsigned char> px(7 * 5 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>(i * 37 + 11);
    const auto image = [&](int channels) {
        StoredPng png;
        png.w = 7;
        png.h = 5;
        png.channels = channels;
        png.px.assign(px.begin(), px.begin() + 7 * 5 * channels);
        return png;
    };
    struct Case {
        const char* what;
        StoredPng png;
        bool reads;
    };
    std::vector<Case> cases;
    for (int channels = 1; channels <= 4; ++channels)
        cases.push_back({ "one block", image(channels), true });
    StoredPng split = image(4);
    split.block = 9; // rows straddle blocks
    split.chunk = 5; // and block headers straddle chunks
    cases.push_back({ "small blocks across small chunks", split, true });
    StoredPng filtered = image(3);
    filtered.filter = 1; // Sub: stb_image undoes it
    cases.push_back({ "filtered rows", filtered, true });
    StoredPng transparent = image(3);
    transparent.extraChunks = { { "tRNS", { 0, px[0], 0, px[1], 0, px[2] } } };
    cases.push_back({ "a transparent colour", transparent, true });
    StoredPng unended = image(2);
    unended.iend = false;
    cases.push_back({ "no IEND", unended, false });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectReadAsStbImageReadsIt(c.png.Bytes(), c.reads);
    }
    // A broken block header (its length's complement) and a file cut inside the data.
    std::vector<unsigned char> file = image(4).Bytes();
    const std::vector<unsigned char> whole = file;
    file[33 + 8 + 2 + 3] ^= 1;
    dx::Image img;
    EXPECT_FALSE(dx::DecodeImage(file.data(), file.size(), &img));
    file = std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2);
    EXPECT_FALSE(dx::DecodeImage(file.data(), file.size(), &img));
}

// Fills the stack below the caller with a pattern, so that a table a decoder leaves unset shows
// it rather than zeros.
[[gnu::noinline]] void DirtyStack()
{
    volatile unsigned char junk[64 * 1024];
    for (auto& b : junk)
        b = 0xA5;
}

// A BMP's palette has the header's count of colours used, of those the file holds, and pixels
// indexing past them read black, not what the stack held (stb_image, which read BMPs before, set
// only the entries it read); every entry of an old core header's file is read (stb_image takes
// four fewer, and none of a palette of four or fewer).
TEST(D3dxImage, BmpPixelsPastThePaletteReadBlack)
{
    using bmpfixture::PaletteBmp;
    constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;
    const auto coloursUsed = [](std::vector<unsigned char> bmp, unsigned char count) {
        bmp[46] = count; // the header's count of colours used
        return bmp;
    };
    std::vector<uint32_t> sixteen(16);
    for (uint32_t i = 0; i < 16; ++i)
        sixteen[i] = i * 0x0F0F0F;
    const struct {
        const char* what;
        std::vector<unsigned char> bmp;
        std::vector<uint32_t> rgb;
    } cases[] = {
        { "8 bits, 2 entries", PaletteBmp(8, 40, { kRed, kGreen }, { 0, 1, 200, 2 }),
            { kRed, kGreen, kBlack, kBlack } },
        { "4 bits, 3 entries", PaletteBmp(4, 40, { kRed, kGreen, kBlue }, { 2, 15, 0 }),
            { kBlue, kBlack, kRed } },
        { "1 bit, 1 entry", PaletteBmp(1, 40, { kGreen }, { 0, 1, 0 }), { kGreen, kBlack, kGreen } },
        { "4 bits, full", PaletteBmp(4, 40, sixteen, { 15, 1 }), { sixteen[15], sixteen[1] } },
        { "8 bits, 3 entries of which 2 used",
            coloursUsed(PaletteBmp(8, 40, { kRed, kGreen, kBlue }, { 2, 1 }), 2), { kBlack, kGreen } },
        { "core, 8 bits, 2 entries", PaletteBmp(8, 12, { kRed, kGreen }, { 1, 0, 9 }),
            { kGreen, kRed, kBlack } },
        { "core, 4 bits, full", PaletteBmp(4, 12, sixteen, { 15, 12, 3 }),
            { sixteen[15], sixteen[12], sixteen[3] } },
    };
    for (const auto& c : cases) {
        DirtyStack();
        dx::Image img;
        std::string error;
        ASSERT_TRUE(dx::DecodeImage(c.bmp.data(), c.bmp.size(), &img, &error)) << c.what << ": " << error;
        ASSERT_EQ(img.pixels.size(), c.rgb.size()) << c.what;
        for (size_t i = 0; i < c.rgb.size(); ++i)
            EXPECT_EQ(img.pixels[i], 0xFF000000u | c.rgb[i]) << c.what << ", pixel " << i;
    }
}

// A damaged PNG is refused with a reason of the reader's own for that file, whatever was refused
// before it in the process (the decoder before kept one reason for all its reads: a file it
// refused without giving one, such as a deflate block of the reserved type, read the last file's
// reason, or crashed the reader when there was none). The size read, which reads no image data,
// refuses what it reads with the reason the decode gives. What damaged image data leaves
// unwritten is never shown: such a file is refused.
TEST(D3dxImage, DamagedPngsAreRefusedEachWithItsOwnReason)
{
    const std::vector<unsigned char> ihdr = { 0, 0, 0, 1, 0, 0, 0, 2, 8, 0, 0, 0, 0 }; // 1 x 2 grey
    const std::vector<unsigned char> twoRows = StoredZlib({ 0, 0x41, 0, 0x42 });
    const std::string stopped = "PNG image data could not be decoded to its last row";
    const struct {
        const char* what;
        std::vector<unsigned char> file;
        std::string reason;
        bool sized; // the size read passes it
    } cases[] = {
        { "an unknown critical chunk",
            Png({ { "IHDR", ihdr }, { "ABCD", {} }, { "IDAT", twoRows }, { "IEND", {} } }),
            "PNG data could not be decoded: ABCD: unhandled critical chunk", false },
        { "a deflate block of the reserved type", kPngWithReservedBlockType, stopped, true },
        { "a copy from a reserved distance", PngWithReservedDistance(), stopped, true },
        { "image data ending after the first of two rows",
            Png({ { "IHDR", ihdr }, { "IDAT", StoredZlib({ 0, 0x41 }) }, { "IEND", {} } }), stopped, true },
    };
    for (const auto& before : cases)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", after " + before.what);
            dx::Image img;
            std::string error;
            EXPECT_FALSE(dx::DecodeImage(before.file.data(), before.file.size(), &img, &error));
            error.clear();
            EXPECT_FALSE(dx::DecodeImage(c.file.data(), c.file.size(), &img, &error));
            EXPECT_EQ(error, c.reason);
            int w = 0, h = 0;
            std::string sizeError;
            EXPECT_EQ(dx::ReadImageSize(c.file.data(), c.file.size(), &w, &h, &sizeError), c.sized);
            EXPECT_EQ(sizeError, c.sized ? "" : c.reason);
        }
    const std::vector<unsigned char> sound = Png({ { "IHDR", ihdr }, { "IDAT", twoRows }, { "IEND", {} } });
    std::string error;
    EXPECT_EQ(Decoded(sound, &error), (std::vector<uint32_t> { 0xFF414141u, 0xFF424242u })) << error;
}

// The image data is inflated only as far as the rows go, and what the stream holds past them is
// never read: a 1 x 1 picture whose stream goes on for 1 MiB more, then breaks, reads as its
// pixel (the decoder before inflated the whole stream first, to 1 GiB and more for a file of
// 1 MB, and refused this one at the break).
TEST(D3dxImage, PngImageDataPastTheRowsIsNotInflated)
{
    DeflateBits bits;
    bits.Value(0, 1); // not the last block
    bits.Value(1, 2); // fixed Huffman codes
    for (uint32_t literal : { 0, 1, 2, 3, 4 }) // the filter byte, then red, green, blue, alpha
        bits.Code(0x30 + literal, 8);
    for (int i = 0; i < 4096; ++i) {
        bits.Code(0xC5, 8); // length code 285: 258 bytes
        bits.Code(0, 5); // distance code 0: from 1 byte back
    }
    bits.Code(0, 7); // end of block
    bits.Value(1, 1); // the last block
    bits.Value(0, 2); // stored, its length (1) not matching its complement (0)
    std::vector<unsigned char> zlib = { 0x78, 0x01 };
    zlib.insert(zlib.end(), bits.bytes.begin(), bits.bytes.end());
    zlib.insert(zlib.end(), { 1, 0, 0, 0, 0x55 });
    const std::vector<unsigned char> file
        = Png({ { "IHDR", { 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0 } }, { "IDAT", zlib }, { "IEND", {} } });
    std::string error;
    EXPECT_EQ(Decoded(file, &error), (std::vector<uint32_t> { 0x04010203u })) << error;
}

// A palette PNG's pixels that index past the entries its PLTE holds read opaque black, and past
// those of its tRNS opaque, whatever the decoder's memory held (the decoder before read its
// stack there, different from load to load).
TEST(D3dxImage, PngPixelsPastThePaletteReadOpaqueBlack)
{
    const auto palettePng = [](unsigned char bits, uint32_t width, const std::vector<unsigned char>& plte,
                                const std::vector<unsigned char>& trns,
                                const std::vector<unsigned char>& row) {
        std::vector<std::pair<const char*, std::vector<unsigned char>>> chunks
            = { { "IHDR", { 0, 0, 0, static_cast<unsigned char>(width), 0, 0, 0, 1, bits, 3, 0, 0, 0 } },
                  { "PLTE", plte } };
        if (!trns.empty())
            chunks.push_back({ "tRNS", trns });
        std::vector<unsigned char> raw = { 0 }; // the filter byte
        raw.insert(raw.end(), row.begin(), row.end());
        chunks.push_back({ "IDAT", StoredZlib(raw) });
        chunks.push_back({ "IEND", {} });
        return Png(chunks);
    };
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;
    const struct {
        const char* what;
        std::vector<unsigned char> file;
        std::vector<uint32_t> pixels;
    } cases[] = {
        { "8 bits, one entry", palettePng(8, 4, { 0xFF, 0, 0 }, {}, { 0, 1, 128, 255 }),
            { kRed, kBlack, kBlack, kBlack } },
        { "8 bits, one entry with its alpha", palettePng(8, 4, { 0xFF, 0, 0 }, { 0x80 }, { 0, 1, 128, 255 }),
            { 0x80FF0000u, kBlack, kBlack, kBlack } },
        { "8 bits, two entries, one alpha",
            palettePng(8, 3, { 0xFF, 0, 0, 0, 0xFF, 0 }, { 0x40 }, { 1, 0, 2 }),
            { kGreen, 0x40FF0000u, kBlack } },
        { "2 bits, three entries",
            palettePng(2, 4, { 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF }, {}, { 0b11100100 }),
            { kBlack, kBlue, kGreen, kRed } },
        { "1 bit, one entry", palettePng(1, 2, { 0, 0xFF, 0 }, {}, { 0b01000000 }), { kGreen, kBlack } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DirtyStack();
        std::string error;
        EXPECT_EQ(Decoded(c.file, &error), c.pixels) << error;
    }
}

// A palette BMP whose pixels start where its palette would (or inside the header) has none.
TEST(D3dxImage, BmpsWithoutTheirPaletteAreRefused)
{
    for (uint32_t pixelsAt : { 54u, 50u }) {
        std::vector<unsigned char> bmp = bmpfixture::PaletteBmp(8, 40, { 0xFF0000 }, { 0, 0 });
        for (int i = 0; i < 4; ++i)
            bmp[10 + i] = static_cast<unsigned char>(pixelsAt >> (8 * i));
        dx::Image img;
        std::string error;
        int w = 0, h = 0;
        EXPECT_FALSE(dx::ReadImageSize(bmp.data(), bmp.size(), &w, &h, &error)) << pixelsAt;
        EXPECT_FALSE(dx::DecodeImage(bmp.data(), bmp.size(), &img, &error)) << pixelsAt;
        EXPECT_EQ(error, "BMP palette missing");
    }
}

constexpr uint32_t kOpaque = 0xFF000000u;

// A BMP stored top down (a negative height) reads its first stored row at the top; one stored
// bottom up, its last; either way the size has the rows' count.
TEST(D3dxImage, BmpsReadTheirRowsInTheOrderStored)
{
    using bmpfixture::Bmp;
    using bmpfixture::Rows;
    const auto bmp = [](int bits, int height, std::vector<uint32_t> colours,
                         const std::vector<std::vector<uint32_t>>& rows) {
        Bmp b;
        b.width = static_cast<int>(rows[0].size());
        b.height = height;
        b.bits = bits;
        b.colours = std::move(colours);
        b.pixels = Rows(bits, rows);
        return b.Bytes();
    };
    const std::vector<std::vector<uint32_t>> rgb = { { 0x010203, 0x040506 }, { 0x070809, 0x0A0B0C } };
    const std::vector<std::vector<uint32_t>> argb
        = { { 0x80010203, 0x40040506 }, { 0x20070809, 0x100A0B0C } };
    const std::vector<std::vector<uint32_t>> indices = { { 0, 1, 2 }, { 2, 2, 1 } };
    const std::vector<uint32_t> palette = { 0xFF0000, 0x00FF00, 0x0000FF };
    const uint32_t red = kOpaque | 0xFF0000, green = kOpaque | 0x00FF00, blue = kOpaque | 0x0000FF;
    const struct {
        const char* what;
        std::vector<unsigned char> bmp;
        int width, height;
        std::vector<uint32_t> pixels; // top row first
    } cases[] = {
        { "24 bits, top down", bmp(24, -2, {}, rgb), 2, 2,
            { 0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu } },
        { "24 bits, bottom up", bmp(24, 2, {}, rgb), 2, 2,
            { 0xFF070809u, 0xFF0A0B0Cu, 0xFF010203u, 0xFF040506u } },
        { "32 bits, top down", bmp(32, -2, {}, argb), 2, 2,
            { 0x80010203u, 0x40040506u, 0x20070809u, 0x100A0B0Cu } },
        { "8 bits, top down", bmp(8, -2, palette, indices), 3, 2, { red, green, blue, blue, blue, green } },
        { "8 bits, bottom up", bmp(8, 2, palette, indices), 3, 2, { blue, blue, green, red, green, blue } },
        { "4 bits, top down", bmp(4, -2, palette, indices), 3, 2, { red, green, blue, blue, blue, green } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        std::string error;
        EXPECT_TRUE(dx::ReadImageSize(c.bmp.data(), c.bmp.size(), &w, &h, &error)) << error;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(Decoded(c.bmp, &error), c.pixels) << error;
    }
}

// A BMP of 16, 24 or 32 bits a pixel may carry a colour table (its count in the header's colours
// used) between its headers and its pixels, which start where the file header says. Pixels
// starting inside the headers, or a file ending there, are refused as they always were.
TEST(D3dxImage, DirectColourBmpsSkipTheirColourTable)
{
    using bmpfixture::Bmp;
    using bmpfixture::Rows;
    const auto bmp = [](int bits, std::vector<uint32_t> colours, const std::vector<uint32_t>& row) {
        Bmp b;
        b.width = static_cast<int>(row.size());
        b.bits = bits;
        b.colours = std::move(colours);
        b.pixels = Rows(bits, { row });
        return b.Bytes();
    };
    const std::vector<uint32_t> table = { 0x123456, 0x654321, 0xABCDEF };
    const struct {
        const char* what;
        std::vector<unsigned char> bmp;
        std::vector<uint32_t> pixels;
    } cases[] = {
        // 5 bits each of red, green, blue; 16 reads 0x84 (its bits repeated).
        { "16 bits, a table of 3", bmp(16, table, { 0x7C00, 0x03E0, 0x001F, 0x4210 }),
            { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF848484u } },
        { "16 bits, a table of 1", bmp(16, { 0x123456 }, { 0x03E0 }), { 0xFF00FF00u } },
        { "24 bits, a table of 2", bmp(24, { 0xFFFFFF, 0x000000 }, { 0x010203, 0xA0B0C0, 0x112233 }),
            { 0xFF010203u, 0xFFA0B0C0u, 0xFF112233u } },
        { "32 bits, a table of 3", bmp(32, table, { 0x80102030, 0xFF405060 }), { 0x80102030u, 0xFF405060u } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(Decoded(c.bmp, &error), c.pixels) << error;
    }
    std::vector<unsigned char> inside = bmp(24, {}, { 0x010203 });
    inside[10] = 50; // the pixels at 50, inside the header of 40 bytes
    const std::vector<unsigned char> whole = bmp(24, table, { 0x010203 });
    for (const std::vector<unsigned char>& corrupt :
        { inside, std::vector(whole.begin(), whole.begin() + 53) }) {
        std::string error;
        EXPECT_TRUE(Decoded(corrupt, &error).empty());
        EXPECT_EQ(error, "Corrupt BMP");
    }
}

// The info headers of 56, 108 and 124 bytes: a palette starts after the header, whatever its
// size; the masks inside the header give alpha too, and an image with masks keeps the alpha
// they give even where it is 0 everywhere (only a 32-bit image without masks is taken as one
// written without alpha).
TEST(D3dxImage, BmpsOfTheLargerHeadersReadTheirPaletteAndMasks)
{
    using bmpfixture::Bmp;
    using bmpfixture::PaletteBmp;
    using bmpfixture::Rows;
    const auto direct = [](uint32_t header, std::vector<uint32_t> masks, const std::vector<uint32_t>& row) {
        Bmp b;
        b.width = static_cast<int>(row.size());
        b.bits = 32;
        b.header = header;
        b.compression = masks.empty() ? 0 : 3;
        b.masks = std::move(masks);
        b.pixels = Rows(32, { row });
        return b.Bytes();
    };
    const std::vector<uint32_t> argb = { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 };
    const std::vector<uint32_t> rgba = { 0xFF000000, 0x00FF0000, 0x0000FF00 }; // alpha in the low byte
    const struct {
        const char* what;
        std::vector<unsigned char> bmp;
        std::vector<uint32_t> pixels;
    } cases[] = {
        { "8 bits, a palette after a header of 124", PaletteBmp(8, 124, { 0x112233, 0x445566 }, { 1, 0, 1 }),
            { 0xFF445566u, 0xFF112233u, 0xFF445566u } },
        { "4 bits, a palette after a header of 108", PaletteBmp(4, 108, { 0x112233, 0x445566 }, { 0, 1 }),
            { 0xFF112233u, 0xFF445566u } },
        { "8 bits, a palette after a header of 56", PaletteBmp(8, 56, { 0x112233, 0x445566 }, { 1 }),
            { 0xFF445566u } },
        { "32 bits, an alpha mask in a header of 108", direct(108, argb, { 0x80102030, 0x00405060 }),
            { 0x80102030u, 0x00405060u } },
        { "32 bits, an alpha mask of the low byte in a header of 124",
            direct(124, { 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF }, { 0x10203080, 0x40506000 }),
            { 0x80102030u, 0x00405060u } },
        { "32 bits, an alpha mask in a header of 56", direct(56, argb, { 0x7F010203 }), { 0x7F010203u } },
        { "32 bits, an alpha mask in a header of 124, alpha 0 everywhere",
            direct(124, argb, { 0x00102030, 0x00405060 }), { 0x00102030u, 0x00405060u } },
        { "32 bits, masks without alpha in a header of 108", direct(108, rgba, { 0x10203080 }), { 0xFF102030u } },
        { "32 bits, no masks, a header of 124, alpha 0 everywhere", direct(124, {}, { 0x00102030, 0x00405060 }),
            { 0xFF102030u, 0xFF405060u } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(Decoded(c.bmp, &error), c.pixels) << error;
    }
}

// The BMPs stb_image reads (without its palette's unset entries) read as it reads them: sides
// of 16 bits, five bits a colour or the masks given, alpha when a 32-bit file without masks has
// any; and what it refuses is refused.
TEST(D3dxImage, BmpsReadAsStbImageReadsThem)
{
    using bmpfixture::Bmp;
    using bmpfixture::Rows;
    const auto bmp = [](int bits, const std::vector<std::vector<uint32_t>>& rows) {
        Bmp b;
        b.width = static_cast<int>(rows[0].size());
        b.height = static_cast<int>(rows.size());
        b.bits = bits;
        b.pixels = Rows(bits, rows);
        return b;
    };
    const auto withMasks = [](Bmp b, std::vector<uint32_t> masks) {
        b.compression = 3;
        b.masks = std::move(masks);
        return b;
    };
    const auto core = [](Bmp b) {
        b.header = 12;
        return b;
    };
    const auto withPalette = [](Bmp b, std::vector<uint32_t> colours) {
        b.colours = std::move(colours);
        return b;
    };
    const std::vector<std::vector<uint32_t>> rgb
        = { { 0x102030, 0x405060, 0x708090 }, { 0xA0B0C0, 0xD0E0F0, 0x010203 } };
    const std::vector<std::vector<uint32_t>> argb
        = { { 0x80102030, 0x00405060, 0xFF708090 }, { 0x01A0B0C0, 0x7FD0E0F0, 0x10010203 } };
    const std::vector<std::vector<uint32_t>> words
        = { { 0xFFFF, 0x1234, 0x0841 }, { 0x4210, 0x7C00, 0x83E0 } };
    const std::vector<std::vector<uint32_t>> indices = { { 0, 1, 3 }, { 2, 3, 1 } };
    const std::vector<uint32_t> palette = { 0x112233, 0x445566, 0x778899, 0xAABBCC };
    const struct {
        const char* what;
        Bmp bmp;
        bool reads;
    } cases[] = {
        { "24 bits", bmp(24, rgb), true },
        { "24 bits, the core header", core(bmp(24, rgb)), true },
        { "32 bits, alpha", bmp(32, argb), true },
        { "32 bits, alpha 0 everywhere", bmp(32, rgb), true },
        { "16 bits, 5 a colour", bmp(16, words), true },
        { "16 bits, masks of 5, 6, 5", withMasks(bmp(16, words), { 0xF800, 0x07E0, 0x001F }), true },
        { "32 bits, masks of a byte", withMasks(bmp(32, argb), { 0xFF0000, 0xFF00, 0xFF }), true },
        { "32 bits, masks of 4 bits", withMasks(bmp(32, argb), { 0x0F00, 0x00F0, 0x000F }), true },
        { "32 bits, masks of 10 bits", withMasks(bmp(32, argb), { 0x3FF00000, 0x000FFC00, 0x3FF }), false },
        { "16 bits, no mask for blue", withMasks(bmp(16, words), { 0xF800, 0x07E0, 0 }), false },
        { "16 bits, one mask for all", withMasks(bmp(16, words), { 0x001F, 0x001F, 0x001F }), false },
        { "16 bits, the core header", core(bmp(16, words)), false },
        { "1 bit", withPalette(bmp(1, indices), { palette[0], palette[1] }), true },
        { "4 bits", withPalette(bmp(4, indices), palette), true },
        { "8 bits", withPalette(bmp(8, indices), palette), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectReadAsStbImageReadsIt(c.bmp.Bytes(), c.reads);
    }
}

// A palette for the run-length BMPs: entry 0 is neither black nor zero, so that pixels no run
// writes show it.
const std::vector<uint32_t> kRunPalette = { 0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFF00 };

std::vector<unsigned char> RunLengthBmp(
    int bits, int width, int height, const std::vector<unsigned char>& data)
{
    bmpfixture::Bmp b;
    b.width = width;
    b.height = height;
    b.bits = bits;
    b.compression = bits == 8 ? 1 : 2;
    b.colours = kRunPalette;
    b.pixels = data;
    return b.Bytes();
}

// Run-length BMPs (8 and 4 bits a pixel) read as their runs draw them, bottom row first: encoded
// runs (4-bit ones alternate their two indices), absolute runs padded to two bytes, ends of
// line, deltas and the end of the bitmap; what no run writes reads palette entry 0. Runs and
// deltas past the row's end or the image's top are cut at the edge, and data that ends early
// ends the bitmap: nothing is written outside the image.
TEST(D3dxImage, RunLengthBmpsReadAsTheirRunsDrawThem)
{
    const struct {
        const char* what;
        int bits, width, height;
        std::vector<unsigned char> data;
        std::vector<int> indices; // top row first
    } cases[] = {
        { "encoded runs, ends of line", 8, 4, 3, { 3, 1, 0, 0, 4, 2, 0, 0, 1, 3, 0, 1 },
            { 3, 0, 0, 0, 2, 2, 2, 2, 1, 1, 1, 0 } },
        { "an absolute run of three, padded", 8, 4, 1, { 0, 3, 4, 5, 1, 0, 1, 2, 0, 1 }, { 4, 5, 1, 2 } },
        { "a delta", 8, 4, 3, { 1, 1, 0, 2, 2, 1, 1, 2, 0, 1 }, { 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0 } },
        { "an early end of the bitmap", 8, 4, 2, { 2, 3, 0, 1, 4, 4 }, { 0, 0, 0, 0, 3, 3, 0, 0 } },
        { "4 bits: an encoded run", 4, 6, 2, { 5, 0x12, 0, 0, 2, 0x33, 0, 1 },
            { 3, 3, 0, 0, 0, 0, 1, 2, 1, 2, 1, 0 } },
        { "4 bits: an absolute run of five, padded", 4, 6, 1, { 0, 5, 0x34, 0x51, 0x20, 0, 1, 0x40, 0, 1 },
            { 3, 4, 5, 1, 2, 4 } },
        { "4 bits: a delta, an early end", 4, 6, 2, { 0, 2, 1, 1, 2, 0x55, 0, 1 },
            { 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "a run past the row's end", 8, 4, 2, { 255, 1, 0, 0, 1, 2, 0, 1 }, { 2, 0, 0, 0, 1, 1, 1, 1 } },
        { "4 bits: a run past the row's end", 4, 3, 1, { 255, 0x12, 0, 1 }, { 1, 2, 1 } },
        { "an absolute run past the row's end", 8, 4, 2, { 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 3, 0, 1 },
            { 3, 0, 0, 0, 1, 2, 3, 4 } },
        { "a delta past the row's end", 8, 4, 2, { 0, 2, 200, 0, 2, 1, 0, 0, 1, 2, 0, 1 },
            { 2, 0, 0, 0, 0, 0, 0, 0 } },
        { "a delta past the top", 8, 4, 2, { 0, 2, 0, 9, 2, 1, 0, 1 }, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "ends of line past the top", 8, 4, 2, { 0, 0, 0, 0, 0, 0, 4, 1, 0, 1 },
            { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "data ending inside an absolute run", 8, 4, 1, { 1, 5, 0, 5, 1, 2 }, { 5, 1, 2, 0 } },
        { "data ending after a run's count", 8, 4, 1, { 2, 3, 1 }, { 3, 3, 0, 0 } },
        { "data ending inside a delta", 8, 4, 1, { 1, 1, 0, 2, 1 }, { 1, 0, 0, 0 } },
        { "no data", 8, 2, 2, {}, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> want;
        for (int i : c.indices)
            want.push_back(kOpaque | kRunPalette[static_cast<size_t>(i)]);
        std::string error;
        EXPECT_EQ(Decoded(RunLengthBmp(c.bits, c.width, c.height, c.data), &error), want) << error;
    }
}

// Run-length data belongs to bottom-up BMPs of its own bits a pixel, after a palette.
TEST(D3dxImage, RunLengthBmpsOfAnotherFormAreRefused)
{
    bmpfixture::Bmp noPalette;
    noPalette.bits = 8;
    noPalette.compression = 1;
    noPalette.pixels = { 1, 0, 0, 1 };
    const auto atBits = [](std::vector<unsigned char> bmp, unsigned char bits) {
        bmp[28] = bits; // the header's bits a pixel
        return bmp;
    };
    const struct {
        const char* what;
        std::vector<unsigned char> bmp;
        const char* error;
    } cases[] = {
        { "top down", RunLengthBmp(8, 1, -1, { 1, 1, 0, 1 }), "run-length BMP stored top down" },
        { "8-bit runs at 4 bits", atBits(RunLengthBmp(8, 1, 1, { 1, 1, 0, 1 }), 4),
            "BMP runs of another bit depth" },
        { "4-bit runs at 8 bits", atBits(RunLengthBmp(4, 1, 1, { 1, 0x11, 0, 1 }), 8),
            "BMP runs of another bit depth" },
        { "no palette", noPalette.Bytes(), "BMP palette missing" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        int w = 0, h = 0;
        EXPECT_FALSE(dx::ReadImageSize(c.bmp.data(), c.bmp.size(), &w, &h, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(Decoded(c.bmp, &error).empty());
        EXPECT_EQ(error, c.error);
    }
}

// Where a chunk of a PNG starts (its length), the `nth` of its type.
size_t ChunkAt(const std::vector<unsigned char>& png, const char* type, int nth)
{
    for (size_t at = 8; at + 12 <= png.size();) {
        if (std::memcmp(&png[at + 4], type, 4) == 0 && nth-- == 0)
            return at;
        at += 12
            + (size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3]);
    }
    ADD_FAILURE() << "no chunk " << type;
    return 0;
}

// A PNG whose header or image data does not match its CRC is refused, naming the chunk, whichever
// way it would be decoded (the stored rows of the glyph atlases, or the filtered rows stb_image
// reads); the same files undamaged read.
TEST(D3dxImage, PngsWhoseChunksFailTheirCrcAreRefused)
{
    std::vector<unsigned char> px(5 * 3 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>(i * 29 + 3);
    const auto png = [&](unsigned char filter) {
        StoredPng p;
        p.w = 5;
        p.h = 3;
        p.channels = 4;
        p.px = px;
        p.filter = filter;
        p.chunk = 16; // several IDAT chunks
        return p.Bytes();
    };
    const struct {
        const char* what;
        unsigned char filter;
        const char* chunk;
        int nth;
        size_t byte; // of the chunk's data, one of whose bits is turned
        const char* error;
    } cases[] = {
        { "stored rows, the height", 0, "IHDR", 0, 7, "PNG chunk IHDR does not match its CRC" },
        { "filtered rows, the height", 1, "IHDR", 0, 7, "PNG chunk IHDR does not match its CRC" },
        { "stored rows, a pixel in the first IDAT", 0, "IDAT", 0, 9,
            "PNG chunk IDAT does not match its CRC" },
        { "filtered rows, a pixel in the last IDAT", 1, "IDAT", 4, 2,
            "PNG chunk IDAT does not match its CRC" },
    };
    std::vector<unsigned char> trailed = png(0); // bytes after IEND are no chunk
    trailed.insert(trailed.end(), { 0, 0, 0, 1, 'j', 'u', 'n', 'k', 0, 0, 0, 0, 0 });
    std::string error;
    EXPECT_EQ(Decoded(trailed, &error), StbPixels(png(0))) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> sound = png(c.filter);
        std::string error;
        EXPECT_EQ(Decoded(sound, &error), StbPixels(sound)) << error;
        std::vector<unsigned char> damaged = sound;
        damaged[ChunkAt(damaged, c.chunk, c.nth) + 8 + c.byte] ^= 1;
        EXPECT_TRUE(Decoded(damaged, &error).empty());
        EXPECT_EQ(error, c.error);
        if (std::strcmp(c.chunk, "IHDR") == 0) { // the size is read from a sound header only
            int w = 0, h = 0;
            error.clear();
            EXPECT_FALSE(dx::ReadImageSize(damaged.data(), damaged.size(), &w, &h, &error));
            EXPECT_EQ(error, c.error);
        }
    }
}

// A PNG with a chunk that runs past the end of the file, or that ends where a chunk would start
// before IEND came, is refused, naming the chunk or the missing IEND, before anything is decoded
// or allocated for what it declares: the size read refuses it as the decode does.
TEST(D3dxImage, PngsCutShortOrWithAChunkPastTheEndAreRefused)
{
    StoredPng p;
    p.w = 1;
    p.h = 1;
    p.channels = 4;
    p.px = { 1, 2, 3, 4 };
    const std::vector<unsigned char> sound = p.Bytes();
    const size_t idat = ChunkAt(sound, "IDAT", 0);
    const size_t iend = ChunkAt(sound, "IEND", 0);
    const auto withLength = [&](size_t chunk, uint32_t length) {
        std::vector<unsigned char> file = sound;
        for (int i = 0; i < 4; ++i)
            file[chunk + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
        return file;
    };
    const auto cut = [&](size_t bytes) { return std::vector<unsigned char>(sound.begin(), sound.begin() + bytes); };
    std::vector<unsigned char> textAfterData = cut(iend); // a tEXt chunk of 64 bytes holding 3, then IEND
    textAfterData.insert(textAfterData.end(), { 0, 0, 0, 64, 't', 'E', 'X', 't', 'a', 0, 'b' });
    textAfterData.insert(textAfterData.end(), sound.begin() + static_cast<ptrdiff_t>(iend), sound.end());
    const struct {
        const char* what;
        std::vector<unsigned char> file;
        const char* error;
    } cases[] = {
        { "IDAT declaring 2 GiB", withLength(idat, 0x7FFFFFF0u),
            "PNG chunk IDAT runs past the end of the file" },
        { "IDAT declaring 0x80000000 bytes", withLength(idat, 0x80000000u),
            "PNG chunk IDAT runs past the end of the file" },
        { "IDAT declaring one byte more than the file holds",
            withLength(idat, uint32_t(sound.size() - idat - 11)),
            "PNG chunk IDAT runs past the end of the file" },
        { "IHDR declaring 1 KiB", withLength(8, 1024), "PNG chunk IHDR runs past the end of the file" },
        { "tEXt after IDAT declaring more than the file holds", textAfterData,
            "PNG chunk tEXt runs past the end of the file" },
        { "cut inside IDAT's data", cut(idat + 8 + 5), "PNG chunk IDAT runs past the end of the file" },
        { "cut before IDAT's CRC ends", cut(iend - 1), "PNG chunk IDAT runs past the end of the file" },
        { "cut inside IDAT's type", cut(idat + 6), "PNG chunk ???? runs past the end of the file" },
        { "cut inside IEND's CRC", cut(sound.size() - 2), "PNG chunk IEND runs past the end of the file" },
        { "cut where IEND would start", cut(iend), "PNG ends before its IEND chunk" },
    };
    std::string error;
    EXPECT_EQ(Decoded(sound, &error), (std::vector<uint32_t> { 0x04010203u })) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_TRUE(Decoded(c.file, &error).empty());
        EXPECT_EQ(error, c.error);
        int w = 0, h = 0;
        error.clear();
        EXPECT_FALSE(dx::ReadImageSize(c.file.data(), c.file.size(), &w, &h, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(D3dxImage, CorruptDataFailsWithReason)
{
    std::vector<unsigned char> png = Encode(4, 4, 4, std::vector<unsigned char>(64, 7), false);
    // A header claiming 5000 x 1 pixels (the width field of the IHDR chunk).
    std::vector<unsigned char> huge = Encode(1, 1, 4, { 1, 2, 3, 4 }, false);
    huge[16] = 0x00;
    huge[17] = 0x00;
    huge[18] = 0x13;
    huge[19] = 0x88;
    const uint32_t crc // the chunk's CRC made again: the size is what is refused
        = StoredPng::Crc("IHDR", std::vector<unsigned char>(huge.begin() + 16, huge.begin() + 29));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    std::vector<std::vector<unsigned char>> bad = {
        {},
        { 1, 2, 3, 4 },
        std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2),
        huge,
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        dx::Image img;
        std::string error;
        EXPECT_FALSE(dx::DecodeImage(bad[i].data(), bad[i].size(), &img, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
