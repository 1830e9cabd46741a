#pragma once

// WebP files for the tests, made with libwebp's own encoder (the including test links libwebp).
#include <webp/encode.h>

#include <cstdint>
#include <vector>

namespace kestrune::testing
{
// A lossless WebP file of the pixels, red, green, blue and alpha row by row from the top.
inline std::vector<std::uint8_t> losslessWebp (const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::uint8_t* out = nullptr;
    const auto size = WebPEncodeLosslessRGBA (rgba.data(), width, height, width * 4, &out);
    std::vector<std::uint8_t> bytes (out, out + size);
    WebPFree (out);
    return bytes;
}
} // namespace kestrune::testing
