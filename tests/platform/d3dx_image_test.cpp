#include "platform/d3dx/image_decode.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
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
