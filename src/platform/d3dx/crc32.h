#pragma once

// The CRC-32 of PNG chunks and zlib (reflected polynomial 0xEDB88320, all bits turned at the
// start and the end): the image reader checks chunks with it, the glyph tool writes them. A
// header of its own, so that the tool takes it without the rest of the module.

#include <array>
#include <cstddef>
#include <cstdint>

namespace dx {

// From tables: table[0] advances the CRC by one byte, table[k] by a byte followed by k zero
// bytes, so that eight bytes are taken at a time (the glyph atlases are megabytes).
inline uint32_t Crc32(const uint8_t* p, size_t n)
{
    using Tables = std::array<std::array<uint32_t, 256>, 8>;
    static const Tables table = [] {
        Tables t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (size_t k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                t[k][i] = t[k - 1][i] >> 8 ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    auto le32 = [](const uint8_t* q) {
        return uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    };
    uint32_t crc = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t lo = crc ^ le32(p), hi = le32(p + 4);
        crc = table[7][lo & 0xFF] ^ table[6][lo >> 8 & 0xFF] ^ table[5][lo >> 16 & 0xFF] ^ table[4][lo >> 24]
            ^ table[3][hi & 0xFF] ^ table[2][hi >> 8 & 0xFF] ^ table[1][hi >> 16 & 0xFF] ^ table[0][hi >> 24];
    }
    for (; n > 0; ++p, --n)
        crc = table[0][(crc ^ *p) & 0xFF] ^ crc >> 8;
    return ~crc;
}

} // namespace dx
