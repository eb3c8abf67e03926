#pragma once

#include <bit>
#include <cstdint>

// 32-bit fields of the stored file formats, little-endian whatever the host's byte order,
// read and written a byte at a time.

inline std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::int32_t ReadLittleEndianInt32(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(ReadLittleEndian32(bytes));
}

inline float ReadLittleEndianFloat(const std::uint8_t* bytes)
{
    return std::bit_cast<float>(ReadLittleEndian32(bytes));
}

inline void WriteLittleEndian32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void WriteLittleEndianInt32(std::uint8_t* bytes, std::int32_t value)
{
    WriteLittleEndian32(bytes, static_cast<std::uint32_t>(value));
}

inline void WriteLittleEndianFloat(std::uint8_t* bytes, float value)
{
    WriteLittleEndian32(bytes, std::bit_cast<std::uint32_t>(value));
}
