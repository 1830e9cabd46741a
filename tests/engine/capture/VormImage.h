#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// An independent writer of container bytes for tests: every field is set by hand, so that a test
// can write a well-formed file, or one with exactly the fault it needs, without going through the
// codec. Integers are written least significant byte first.
namespace capture::testing
{
struct VormImage
{
    std::string magic = "VORM";
    std::uint8_t version = 2;
    std::uint8_t reserved = 0;
    std::uint8_t encoding = 0;                    // 0 float32, 1 binary16
    std::uint8_t flags = 0;                       // bit 0: byte planes
    std::string extension;                        // version 2 only
    std::optional<std::uint16_t> extensionLength; // overrides the real length
    std::string text;
    std::optional<std::uint32_t> textLength;
    std::vector<std::uint32_t> sizes;
    std::optional<std::uint32_t> count;
    std::vector<std::uint8_t> payload;

    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out (magic.begin(), magic.end());
        out.push_back (version);
        out.push_back (reserved);
        out.push_back (encoding);
        out.push_back (flags);
        if (version >= 2)
        {
            put16 (out, extensionLength.value_or (static_cast<std::uint16_t> (extension.size())));
            out.insert (out.end(), extension.begin(), extension.end());
        }
        put32 (out, textLength.value_or (static_cast<std::uint32_t> (text.size())));
        out.insert (out.end(), text.begin(), text.end());
        put32 (out, count.value_or (static_cast<std::uint32_t> (sizes.size())));
        for (const auto size : sizes)
            put32 (out, size);
        out.insert (out.end(), payload.begin(), payload.end());
        return out;
    }

    static void put16 (std::vector<std::uint8_t>& out, std::uint16_t v)
    {
        out.push_back (static_cast<std::uint8_t> (v & 0xFF));
        out.push_back (static_cast<std::uint8_t> (v >> 8));
    }

    static void put32 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back (static_cast<std::uint8_t> ((v >> (8 * i)) & 0xFF));
    }
};

inline std::uint32_t bitsOf (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, 4);
    return bits;
}

// Payload bytes of 32-bit floats: element after element, or byte plane k holding byte k of all.
inline std::vector<std::uint8_t> float32Payload (const std::vector<float>& values, bool planes)
{
    std::vector<std::uint8_t> out (values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t k = 0; k < 4; ++k)
        {
            const auto byte = static_cast<std::uint8_t> ((bitsOf (values[i]) >> (8 * k)) & 0xFF);
            out[planes ? k * values.size() + i : 4 * i + k] = byte;
        }
    return out;
}

// Payload bytes of binary16 bit patterns: element after element, or low bytes then high bytes.
inline std::vector<std::uint8_t> float16Payload (const std::vector<std::uint16_t>& halves, bool planes)
{
    std::vector<std::uint8_t> out (halves.size() * 2);
    for (std::size_t i = 0; i < halves.size(); ++i)
    {
        const auto low = static_cast<std::uint8_t> (halves[i] & 0xFF);
        const auto high = static_cast<std::uint8_t> (halves[i] >> 8);
        out[planes ? i : 2 * i] = low;
        out[planes ? halves.size() + i : 2 * i + 1] = high;
    }
    return out;
}
} // namespace capture::testing
