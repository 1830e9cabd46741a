#include "ImageFromWebp.h"

#include "PictureReaders.h"

#include <webp/decode.h>

#include <cstdint>
#include <cstring>

namespace kestruneamp
{
namespace
{
constexpr int sideLimit = 16384;

bool admitted (int width, int height)
{
    return width > 0 && height > 0 && width < sideLimit && height < sideLimit;
}

std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16) | (std::uint32_t { p[2] } << 8) | p[3];
}

int bigEndian16 (const std::uint8_t* p)
{
    return (p[0] << 8) | p[1];
}

// The frame size of the first start-of-frame segment (baseline, progressive, lossless, arithmetic).
std::optional<juce::Point<int>> jpegSize (const std::uint8_t* p, std::size_t size)
{
    std::size_t at = 2;
    while (at + 4 <= size)
    {
        if (p[at] != 0xff)
            return std::nullopt;
        const auto marker = p[at + 1];
        if (marker == 0xff) // fill byte
        {
            ++at;
            continue;
        }
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
        {
            at += 2;
            continue;
        }
        const auto length = static_cast<std::size_t> (bigEndian16 (p + at + 2));
        if (length < 2)
            return std::nullopt;
        const auto isFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrame)
        {
            if (at + 9 > size || length < 7)
                return std::nullopt;
            return juce::Point<int> { bigEndian16 (p + at + 7), bigEndian16 (p + at + 5) };
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// The picture decoded by libwebp in the given byte order straight into the image's pixels, after
// the header checks; an invalid image on any refusal, a failed allocation or a decoder error.
juce::Image decodeWebp (const void* data, std::size_t size, WEBP_CSP_MODE order)
{
    if (data == nullptr || size == 0)
        return {};

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    WebPDecoderConfig config;
    if (! WebPInitDecoderConfig (&config))
        return {};
    if (WebPGetFeatures (bytes, size, &config.input) != VP8_STATUS_OK || config.input.has_animation
        || ! admitted (config.input.width, config.input.height))
        return {};

    const auto width = config.input.width;
    const auto height = config.input.height;
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    if (pixels.data == nullptr || pixels.pixelStride != 4) // the allocation failed
        return {};

    // The framework's ARGB pixels are B, G, R, A in memory on little-endian machines.
    config.output.colorspace = order;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.data;
    config.output.u.RGBA.stride = pixels.lineStride;
    config.output.u.RGBA.size = static_cast<std::size_t> (pixels.lineStride) * static_cast<std::size_t> (height);
    const auto status = WebPDecode (bytes, size, &config);
    WebPFreeDecBuffer (&config.output);
    if (status != VP8_STATUS_OK)
        return {};
    return image;
}
} // namespace

juce::Image imageFromWebp (const void* data, std::size_t size)
{
    // The framework's ARGB pixels are premultiplied.
    return decodeWebp (data, size, MODE_bgrA);
}

juce::Image imageFromWebpRounded (const void* data, std::size_t size)
{
    auto image = decodeWebp (data, size, MODE_BGRA);
    if (! image.isValid())
        return image;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* p = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x, p += 4)
        {
            const unsigned alpha = p[3];
            if (alpha == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t> ((p[c] * alpha + 127) / 255);
        }
    }
    return image;
}

std::optional<juce::Point<int>> pictureHeaderSize (const void* data, std::size_t size)
{
    if (data == nullptr)
        return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*> (data);

    static const std::uint8_t pngSignature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    if (size >= 24 && std::memcmp (p, pngSignature, 8) == 0 && std::memcmp (p + 12, "IHDR", 4) == 0)
    {
        const auto w = bigEndian32 (p + 16);
        const auto h = bigEndian32 (p + 20);
        // Sides beyond int are as refused as sides of 16384.
        return juce::Point<int> { static_cast<int> (std::min<std::uint32_t> (w, sideLimit)),
                                  static_cast<int> (std::min<std::uint32_t> (h, sideLimit)) };
    }
    if (size >= 10 && (std::memcmp (p, "GIF87a", 6) == 0 || std::memcmp (p, "GIF89a", 6) == 0))
        return juce::Point<int> { p[6] | (p[7] << 8), p[8] | (p[9] << 8) };
    if (size >= 4 && p[0] == 0xff && p[1] == 0xd8)
        return jpegSize (p, size);
    return std::nullopt;
}

juce::Image imageFromKnownFormat (const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*> (data);
    static const std::uint8_t pngSignature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    if (data != nullptr && size >= 8 && std::memcmp (p, pngSignature, 8) == 0)
        return imageFromPng (data, size);
    if (data != nullptr && size >= 2 && p[0] == 0xff && p[1] == 0xd8)
        return imageFromJpeg (data, size);
    return juce::ImageFileFormat::loadFrom (data, size);
}

juce::Image imageFromPicture (const void* data, std::size_t size)
{
    if (auto image = imageFromWebp (data, size); image.isValid())
        return image;

    const auto header = pictureHeaderSize (data, size);
    if (! header || ! admitted (header->x, header->y))
        return {};
    return imageFromKnownFormat (data, size);
}
} // namespace kestruneamp
