#include "cabir/IrChunks.h"

#include <cstring>

namespace kestruneamp
{
namespace
{
using Bytes = const unsigned char*;

std::uint32_t little32 (Bytes p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t (p[3]) << 24); }
std::uint64_t little64 (Bytes p) { return little32 (p) | (std::uint64_t (little32 (p + 4)) << 32); }
std::uint32_t big32 (Bytes p) { return (std::uint32_t (p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
std::uint16_t big16 (Bytes p) { return static_cast<std::uint16_t> ((p[0] << 8) | p[1]); }
bool tagIs (Bytes p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }

// The chunk header at position: its tag, the length it declares and where its body starts; it
// lies when it declares more bytes than the file holds after it.
struct Chunk
{
    Bytes tag;
    std::int64_t length, body;
    bool lies;
};

Chunk chunkAt (Bytes p, std::int64_t size, std::int64_t position, bool bigEndian)
{
    const auto length = static_cast<std::int64_t> (bigEndian ? big32 (p + position + 4) : little32 (p + position + 4));
    return { p + position, length, position + 8, length > size - position - 8 };
}

// RIFF and RF64: little-endian chunk sizes, a pad byte after odd-sized chunks; an RF64 file gives
// its real sizes in the "ds64" chunk that must follow "WAVE".
std::optional<IrChunks> walkWave (Bytes p, std::int64_t size)
{
    const bool rf64 = tagIs (p, "RF64");
    std::int64_t end = 0;
    std::uint64_t rf64Data = 0;
    if (rf64)
    {
        if (size < 48 || ! tagIs (p + 12, "ds64") || little32 (p + 16) < 28 || little32 (p + 16) > std::uint64_t (size - 20))
            return std::nullopt;
        const auto riffSize = little64 (p + 20);
        end = riffSize > std::uint64_t (size) ? size : static_cast<std::int64_t> (riffSize) + 8;
        rf64Data = little64 (p + 28);
    }
    else
    {
        end = static_cast<std::int64_t> (little32 (p + 4)) + 8;
    }

    std::optional<IrChunks> found;
    std::int64_t position = 12;
    while (position < end && size - position >= 8)
    {
        const auto chunk = chunkAt (p, size, position, false);
        if (chunk.lies)
            return std::nullopt;

        const auto body = chunk.body;
        auto dataLength = chunk.length;
        if (tagIs (chunk.tag, "data"))
        {
            if (rf64 && rf64Data > 0)
            {
                if (rf64Data > std::uint64_t (size - body))
                    return std::nullopt;
                dataLength = static_cast<std::int64_t> (rf64Data);
            }
            found = IrChunks { body, dataLength, -1, 0 };
        }
        position = body + dataLength + (dataLength & 1);
    }
    return found;
}

// AIFF and AIFC: big-endian sizes, chunks aligned to even offsets; the common chunk gives the
// frame count, the sound-data chunk an offset to its first frame.
std::optional<IrChunks> walkAiff (Bytes p, std::int64_t size)
{
    const auto end = static_cast<std::int64_t> (static_cast<std::int32_t> (big32 (p + 4))) + 8;
    std::optional<IrChunks> found;
    std::int64_t frames = -1, frameBytes = 0;

    std::int64_t position = 12;
    while (position < end && size - position >= 8)
    {
        const auto chunk = chunkAt (p, size, position, true);
        if (chunk.lies)
            return std::nullopt;

        const auto length = chunk.length, body = chunk.body;
        if (tagIs (chunk.tag, "COMM") && length >= 8)
        {
            frames = static_cast<std::int32_t> (big32 (p + body + 2));
            frameBytes = (std::int64_t (big16 (p + body)) * big16 (p + body + 6)) >> 3;
        }
        else if (tagIs (chunk.tag, "SSND"))
        {
            if (length < 8)
                return std::nullopt;
            const auto offset = static_cast<std::int64_t> (static_cast<std::int32_t> (big32 (p + body)));
            if (offset < 0 || offset > length - 8)
                return std::nullopt;
            found = IrChunks { body + 8 + offset, length - 8 - offset, -1, 0 };
        }
        const auto chunkEnd = body + length;
        position = chunkEnd + (chunkEnd & 1);
    }

    if (found)
    {
        found->commonFrames = frames;
        found->commonFrameBytes = static_cast<std::int32_t> (frameBytes);
    }
    return found;
}
} // namespace

std::optional<IrChunks> findIrChunks (const void* bytes, std::size_t size)
{
    if (bytes == nullptr || size < 12 || size > std::size_t (INT64_MAX))
        return std::nullopt;

    const auto* p = static_cast<Bytes> (bytes);
    const auto total = static_cast<std::int64_t> (size);
    if ((tagIs (p, "RIFF") || tagIs (p, "RF64")) && tagIs (p + 8, "WAVE"))
        return walkWave (p, total);
    if (tagIs (p, "FORM") && (tagIs (p + 8, "AIFF") || tagIs (p + 8, "AIFC")))
        return walkAiff (p, total);
    return std::nullopt;
}
} // namespace kestruneamp
