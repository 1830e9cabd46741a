#include "kit/ImageFromWebp.h"

#include "WebpFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::losslessWebp;

namespace
{
using Bytes = std::vector<std::uint8_t>;

std::uint8_t rawByte (const juce::Image& image, int x, int y, int channel)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return pixels.getPixelPointer (x, y)[channel];
}

void put32 (Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (v >> (8 * (3 - i)));
}
} // namespace

TEST (ImageFromWebp, losslessPicturesDecodeExactlyWithPremultipliedAlpha)
{
    constexpr int w = 7, h = 5;
    std::vector<std::uint8_t> rgba (w * h * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t> ((i * 37 + 11) % 256);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // One half-transparent pixel at (0, 0).
    rgba[0] = 200, rgba[1] = 100, rgba[2] = 50, rgba[3] = 128;

    const auto bytes = losslessWebp (rgba, w, h);
    const auto image = imageFromWebp (bytes.data(), bytes.size());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            const auto* p = &rgba[static_cast<std::size_t> ((y * w + x) * 4)];
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (p[0], p[1], p[2], p[3])) << x << "," << y;
        }
    // Stored premultiplied: blue, green, red, alpha in memory.
    EXPECT_EQ (rawByte (image, 0, 0, 3), 128);
    EXPECT_NEAR (rawByte (image, 0, 0, 2), 200 * 128 / 255, 1);
    EXPECT_NEAR (rawByte (image, 0, 0, 1), 100 * 128 / 255, 1);
}

TEST (ImageFromWebp, refusesAnimationsOversizedSidesAndTruncatedData)
{
    const std::vector<std::uint8_t> pixel { 10, 20, 30, 255 };
    const auto good = losslessWebp (pixel, 1, 1);
    ASSERT_TRUE (imageFromWebp (good.data(), good.size()).isValid());

    // A lossless header claiming a width of 16384 (the 14-bit field holds width - 1).
    auto wide = good;
    ASSERT_EQ (wide[20], 0x2f); // the lossless signature after RIFF, WEBP, VP8L and the chunk size
    wide[21] = 0xff;
    wide[22] = static_cast<std::uint8_t> ((wide[22] & 0xc0) | 0x3f);

    // An extended header with the animation flag and one ANIM chunk.
    Bytes animated { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0x02, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 'A', 'N', 'I', 'M', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    animated[4] = static_cast<std::uint8_t> (animated.size() - 8);

    const Bytes truncated (good.begin(), good.begin() + static_cast<std::ptrdiff_t> (good.size() / 2));
    for (const Bytes* bytes : std::initializer_list<const Bytes*> { &wide, &animated, &truncated })
        EXPECT_FALSE (imageFromWebp (bytes->data(), bytes->size()).isValid());
    EXPECT_FALSE (imageFromWebp (nullptr, 10).isValid());
    EXPECT_FALSE (imageFromWebp (good.data(), 0).isValid());
}

TEST (ImageFromWebp, theFallbackDecodesOnlyKnownFormatsOfAdmittedSize)
{
    juce::Image small (juce::Image::RGB, 3, 2, true);
    small.setPixelAt (1, 1, juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (small, png);
    const auto* data = static_cast<const std::uint8_t*> (png.getData());
    Bytes bytes (data, data + png.getDataSize());

    ASSERT_EQ (pictureHeaderSize (bytes.data(), bytes.size()), juce::Point<int> (3, 2));
    const auto decoded = imageFromPicture (bytes.data(), bytes.size());
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getPixelAt (1, 1), juce::Colours::red);

    // A header claiming 20000 × 20000 is refused before the decoder sees it.
    auto huge = bytes;
    put32 (huge, 16, 20000);
    put32 (huge, 20, 20000);
    EXPECT_FALSE (imageFromPicture (huge.data(), huge.size()).isValid());

    const Bytes gif { 'G', 'I', 'F', '8', '9', 'a', 0x00, 0x40, 0x01, 0x00 };
    EXPECT_EQ (pictureHeaderSize (gif.data(), gif.size()), juce::Point<int> (16384, 1));
    EXPECT_FALSE (imageFromPicture (gif.data(), gif.size()).isValid());

    const Bytes jpeg { 0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x20, 0x00, 0x30 };
    EXPECT_EQ (pictureHeaderSize (jpeg.data(), jpeg.size()), juce::Point<int> (48, 32));

    const Bytes unknown { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_FALSE (pictureHeaderSize (unknown.data(), unknown.size()).has_value());
    EXPECT_FALSE (imageFromPicture (unknown.data(), unknown.size()).isValid());
}
