#pragma once

namespace plat {

// Whether a CP932 byte opens a double-byte character.
constexpr bool IsCp932LeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace plat
