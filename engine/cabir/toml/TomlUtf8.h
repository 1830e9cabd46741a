#pragma once

#include <cstddef>
#include <string_view>

// UTF-8 rules shared by the text engine's reader and writer.
namespace cabir::toml
{
// The length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when the bytes there are not
// one: a lead byte outside 0xC2..0xF4, a missing or wrong continuation byte, an overlong form, a
// surrogate or a code point above U+10FFFF. An ASCII byte is a sequence of its own.
inline std::size_t utf8SequenceLength (const unsigned char* p, std::size_t available)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;

    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF above
    }
    else
        return 0;

    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

inline bool isValidUtf8 (std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto length = utf8SequenceLength (p + i, bytes.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
} // namespace cabir::toml
