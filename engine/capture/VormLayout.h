#pragma once

#include "capture/Vorm.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Reading the container's fixed layout, shared by decode, unpack and readMeta. Nothing here
// allocates: it only checks the bytes and points into them.
namespace vorm::layout
{
inline constexpr std::uint8_t magic[4] = { 'V', 'O', 'R', 'M' };
inline constexpr std::uint8_t writtenVersion = 2;
inline constexpr std::uint8_t bytePlanesFlag = 0x01;
inline constexpr std::size_t maxExtensionBytes = 65'535;

std::uint32_t readUint32Le (const std::uint8_t* p) noexcept;
std::uint16_t readUint16Le (const std::uint8_t* p) noexcept;

struct Header
{
    std::uint8_t version = 0;
    Encoding encoding = Encoding::Float32;
    bool bytePlanes = false;
    std::string_view extension; // empty for version 1
    std::size_t bodyOffset = 0; // where the model-text length sits
};

// Magic, version 1 or 2, reserved byte 0, encoding 0 or 1, and for version 2 an extension that
// ends inside the buffer.
std::optional<Header> readHeader (const std::uint8_t* data, std::size_t size) noexcept;

// The extension of a version-2-or-later file, checking neither reserved byte nor encoding; empty
// when there is none or it runs past the end.
std::string_view readExtension (const std::uint8_t* data, std::size_t size) noexcept;

struct Tables
{
    std::string_view text;
    std::uint32_t count = 0;
    const std::uint8_t* sizes = nullptr; // count little-endian 32-bit values
    const std::uint8_t* payload = nullptr;
    std::size_t elements = 0;

    std::uint32_t sizeOf (std::uint32_t tensor) const noexcept { return readUint32Le (sizes + 4 * std::size_t { tensor }); }
};

std::size_t elementBytes (Encoding encoding) noexcept;

// The model text, the tensor table and the payload after the header: the payload must be a whole
// number of elements, at most maxElements of them, and the sizes must add up to exactly that
// number.
std::optional<Tables> readTables (const std::uint8_t* data, std::size_t size, const Header& header,
                                  std::size_t maxElements) noexcept;

// Widens count elements starting at element first into out, in the header's encoding and layout.
void readElements (const Header& header, const Tables& tables, std::size_t first, std::size_t count, float* out) noexcept;
} // namespace vorm::layout
