#include "bmp_fixture.h"
#include "platform/d3dx/image_decode.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// A 4 x 1 grey PNG whose one row is the filter byte 0 and the grey 0x41, then a copy of
// three bytes from distance code 30, which deflate reserves (the decoder takes it as a copy
// from distance 0: the three bytes are never written).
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
    std::vector<unsigned char> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    PutChunk(png, "IHDR", { 0, 0, 0, 4, 0, 0, 0, 1, 8, 0, 0, 0, 0 });
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

// The bytes a damaged file leaves unwritten read as 0, never as what the decoder's memory held
// (the address sanitizer fills new memory with 0xBE, which shows there otherwise).
TEST(D3dxImage, BytesADamagedPngLeavesUnwrittenReadAsZeros)
{
    const std::vector<unsigned char> file = PngWithReservedDistance();
    dx::Image img;
    ASSERT_TRUE(dx::DecodeImage(file.data(), file.size(), &img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t> { 0xFF414141u, 0xFF000000u, 0xFF000000u, 0xFF000000u }));
}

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
        Put32(zlib, b << 16 | a);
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
        const std::vector<unsigned char> file = c.png.Bytes();
        const std::vector<uint32_t> want = StbPixels(file);
        ASSERT_EQ(want.empty(), !c.reads);
        dx::Image img;
        EXPECT_EQ(dx::DecodeImage(file.data(), file.size(), &img), c.reads);
        if (c.reads) {
            EXPECT_EQ(img.pixels, want);
        }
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

// stb_image sets only the palette entries it reads: pixels indexing past them read black, not
// what the stack held, and every entry of an old core header's file is read (stb_image alone
// takes four fewer, and none of a palette of four or fewer).
TEST(D3dxImage, BmpPixelsPastThePaletteReadBlack)
{
    using bmpfixture::PaletteBmp;
    constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;
    std::vector<uint32_t> sixteen(16);
    for (uint32_t i = 0; i < 16; ++i)
        sixteen[i] = i * 0x0F0F0F;
    const struct {
        const char* what;
        std::vector<unsigned char> bmp;
        std::vector<uint32_t> rgb;
    } cases[] = {
        { "8 bits, 2 entries", PaletteBmp(8, false, { kRed, kGreen }, { 0, 1, 200, 2 }),
            { kRed, kGreen, kBlack, kBlack } },
        { "4 bits, 3 entries", PaletteBmp(4, false, { kRed, kGreen, kBlue }, { 2, 15, 0 }),
            { kBlue, kBlack, kRed } },
        { "1 bit, 1 entry", PaletteBmp(1, false, { kGreen }, { 0, 1, 0 }), { kGreen, kBlack, kGreen } },
        { "4 bits, full", PaletteBmp(4, false, sixteen, { 15, 1 }), { sixteen[15], sixteen[1] } },
        { "core, 8 bits, 2 entries", PaletteBmp(8, true, { kRed, kGreen }, { 1, 0, 9 }),
            { kGreen, kRed, kBlack } },
        { "core, 4 bits, full", PaletteBmp(4, true, sixteen, { 15, 12, 3 }),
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

// A palette BMP whose pixels start where its palette would (or inside the header) has none.
TEST(D3dxImage, BmpsWithoutTheirPaletteAreRefused)
{
    for (uint32_t pixelsAt : { 54u, 50u }) {
        std::vector<unsigned char> bmp = bmpfixture::PaletteBmp(8, false, { 0xFF0000 }, { 0, 0 });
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

TEST(D3dxImage, CorruptDataFailsWithReason)
{
    std::vector<unsigned char> png = Encode(4, 4, 4, std::vector<unsigned char>(64, 7), false);
    // A header claiming 5000 x 1 pixels (the width field of the IHDR chunk).
    std::vector<unsigned char> huge = Encode(1, 1, 4, { 1, 2, 3, 4 }, false);
    huge[16] = 0x00;
    huge[17] = 0x00;
    huge[18] = 0x13;
    huge[19] = 0x88;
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
