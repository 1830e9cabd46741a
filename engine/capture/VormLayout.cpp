#include "capture/VormLayout.h"

#include "capture/HalfFloat.h"

#include <bit>
#include <cstring>

namespace vorm::layout
{
std::uint32_t readUint32Le (const std::uint8_t* p) noexcept
{
    return std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8) | (std::uint32_t { p[2] } << 16) | (std::uint32_t { p[3] } << 24);
}

std::uint16_t readUint16Le (const std::uint8_t* p) noexcept
{
    return static_cast<std::uint16_t> (p[0] | (p[1] << 8));
}

std::optional<Header> readHeader (const std::uint8_t* data, std::size_t size) noexcept
{
    if (data == nullptr || size < 8 || std::memcmp (data, magic, 4) != 0)
        return std::nullopt;

    Header header;
    header.version = data[4];
    if ((header.version != 1 && header.version != 2) || data[5] != 0 || data[6] > 1)
        return std::nullopt;
    header.encoding = static_cast<Encoding> (data[6]);
    header.bytePlanes = (data[7] & bytePlanesFlag) != 0;
    header.bodyOffset = 8;

    if (header.version == 2)
    {
        if (size < 10)
            return std::nullopt;
        const std::size_t length = readUint16Le (data + 8);
        if (length > size - 10)
            return std::nullopt;
        header.extension = { reinterpret_cast<const char*> (data + 10), length };
        header.bodyOffset = 10 + length;
    }
    return header;
}

std::string_view readExtension (const std::uint8_t* data, std::size_t size) noexcept
{
    if (data == nullptr || size < 10 || std::memcmp (data, magic, 4) != 0 || data[4] < 2)
        return {};
    const std::size_t length = readUint16Le (data + 8);
    if (length == 0 || length > size - 10)
        return {};
    return { reinterpret_cast<const char*> (data + 10), length };
}

std::size_t elementBytes (Encoding encoding) noexcept
{
    return encoding == Encoding::Float16 ? 2 : 4;
}

std::optional<Tables> readTables (const std::uint8_t* data, std::size_t size, const Header& header,
                                  std::size_t maxElements) noexcept
{
    std::size_t at = header.bodyOffset;
    if (size - at < 4)
        return std::nullopt;
    const std::size_t textLength = readUint32Le (data + at);
    at += 4;
    if (size - at < textLength)
        return std::nullopt;

    Tables tables;
    tables.text = { reinterpret_cast<const char*> (data + at), textLength };
    at += textLength;

    if (size - at < 4)
        return std::nullopt;
    tables.count = readUint32Le (data + at);
    at += 4;
    if ((size - at) / 4 < tables.count)
        return std::nullopt;
    tables.sizes = data + at;
    at += 4 * std::size_t { tables.count };

    const std::size_t payloadBytes = size - at;
    const std::size_t width = elementBytes (header.encoding);
    if (payloadBytes % width != 0)
        return std::nullopt;
    tables.payload = data + at;
    tables.elements = payloadBytes / width;
    if (tables.elements > maxElements)
        return std::nullopt;

    // The sum is compared while it grows, so that no sum can wrap.
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < tables.count; ++i)
    {
        total += tables.sizeOf (i);
        if (total > tables.elements)
            return std::nullopt;
    }
    if (total != tables.elements)
        return std::nullopt;
    return tables;
}

void readElements (const Header& header, const Tables& tables, std::size_t first, std::size_t count, float* out) noexcept
{
    if (count == 0)
        return; // an empty tensor has no storage to write to
    const std::uint8_t* payload = tables.payload;
    const std::size_t total = tables.elements;

    if (header.encoding == Encoding::Float16)
    {
        if (header.bytePlanes)
        {
            const std::uint8_t* low = payload + first;
            const std::uint8_t* high = payload + total + first;
            for (std::size_t i = 0; i < count; ++i)
                out[i] = floatFromHalf (static_cast<std::uint16_t> (low[i] | (high[i] << 8)));
        }
        else
        {
            const std::uint8_t* pairs = payload + 2 * first;
            for (std::size_t i = 0; i < count; ++i)
                out[i] = floatFromHalf (static_cast<std::uint16_t> (pairs[2 * i] | (pairs[2 * i + 1] << 8)));
        }
        return;
    }

    if (! header.bytePlanes)
    {
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy (out, payload + 4 * first, 4 * count);
        else
            for (std::size_t i = 0; i < count; ++i)
                out[i] = std::bit_cast<float> (readUint32Le (payload + 4 * (first + i)));
        return;
    }

    const std::uint8_t* planes[4] = { payload + first, payload + total + first, payload + 2 * total + first, payload + 3 * total + first };
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t bits = std::uint32_t { planes[0][i] } | (std::uint32_t { planes[1][i] } << 8)
                                   | (std::uint32_t { planes[2][i] } << 16) | (std::uint32_t { planes[3][i] } << 24);
        out[i] = std::bit_cast<float> (bits);
    }
}
} // namespace vorm::layout
