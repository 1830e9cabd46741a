#pragma once

#include <cstdint>
#include <vector>

namespace kestruneamp
{
// Appends the value as four bytes, least significant first: the length, count and size fields of
// the packed capture container and of the synthesised cabinet's WAV image.
inline void appendUint32Le (std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back (static_cast<std::uint8_t> (value >> shift));
}

// Appends the value as two bytes, least significant first: the small fields of the synthesised
// cabinet's WAV image.
inline void appendUint16Le (std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back (static_cast<std::uint8_t> (value));
    bytes.push_back (static_cast<std::uint8_t> (value >> 8));
}
} // namespace kestruneamp
