/*
 * Parses the embedded loading image as a PNG, without an image library, to show that it is
 * complete. ReadChunks walks the chunk list and compares each stored checksum with Crc32; the test
 * then checks the header fields, the presence of pixel data and that IEND is the last thing in the
 * array.
 */
#include "content/now_loading_image.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

uint32_t Be32(const unsigned char* p)
{
    // PNG numbers are big-endian. The casts come before the shifts because a byte of 0x80 or more
    // shifted by 24 would overflow an int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t Crc32(const unsigned char* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

struct Chunk {
    std::string type;
    const unsigned char* data = nullptr;
    uint32_t length = 0;
    bool crcMatches = false;
};

// Walks the chunks after the signature; stops at IEND or at a chunk that would run past
// the end. *end receives the offset just past the last whole chunk.
std::vector<Chunk> ReadChunks(const unsigned char* png, size_t size, size_t* end)
{
    std::vector<Chunk> chunks;
    size_t at = 8;
    // Length, type and checksum take 12 bytes even when a chunk has no data.
    while (at + 12 <= size) {
        const uint32_t length = Be32(png + at);
        // The subtraction can't wrap, as the loop condition has ensured at + 12 <= size. With size
        // 33 and at 8, 13 bytes are left, just enough for a header's data.
        if (length > size - at - 12)
            break;
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(png + at + 4), 4);
        c.data = png + at + 8;
        c.length = length;
        // The checksum covers the type and the data but not the length field, hence the 4 extra
        // bytes.
        c.crcMatches = Crc32(png + at + 4, length + 4) == Be32(png + at + 8 + length);
        chunks.push_back(c);
        at += 12 + length;
        if (c.type == "IEND")
            break;
    }
    *end = at;
    return chunks;
}

TEST(NowLoadingImage, IsAWholeRgbaPngOf193By21)
{
    const std::array<unsigned char, 8> signature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // Signature, header chunk (12 + 13) and an empty IEND make 45 bytes, which must be exceeded
    // before the array is read.
    ASSERT_GT(kNowLoadingPngSize, 8u + 25u + 12u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), kNowLoadingPng));

    size_t end = 0;
    const std::vector<Chunk> chunks = ReadChunks(kNowLoadingPng, kNowLoadingPngSize, &end);
    ASSERT_GE(chunks.size(), 3u);
    const Chunk& header = chunks.front();
    ASSERT_EQ(header.type, "IHDR");
    ASSERT_EQ(header.length, 13u);
    EXPECT_EQ(Be32(header.data), 193u);
    EXPECT_EQ(Be32(header.data + 4), 21u);
    EXPECT_EQ(header.data[8], 8); // bits per channel
    EXPECT_EQ(header.data[9], 6); // truecolour with alpha
    EXPECT_EQ(header.data[12], 0); // not interlaced

    bool hasPixels = false;
    for (const Chunk& c : chunks) {
        EXPECT_TRUE(c.crcMatches) << c.type;
        hasPixels = hasPixels || (c.type == "IDAT" && c.length > 0);
    }
    EXPECT_TRUE(hasPixels);
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(end, kNowLoadingPngSize) << "bytes after IEND, or a chunk cut short";
}

} // namespace
