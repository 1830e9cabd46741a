#include "kit/WebpEncoderInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
using kestruneamp::face::makeWebpEncoderInput;
using kestruneamp::face::unpremultipliedBgra;

using Bgra = std::array<std::uint8_t, 4>;

juce::PixelARGB premultiplied (int alpha, int red, int green, int blue)
{
    return juce::PixelARGB (static_cast<juce::uint8> (alpha), static_cast<juce::uint8> (red), static_cast<juce::uint8> (green),
                            static_cast<juce::uint8> (blue));
}

void fill (juce::Image& picture, const std::vector<juce::PixelARGB>& pixels)
{
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);
    for (int i = 0; i < static_cast<int> (pixels.size()); ++i)
        *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (i % data.width, i / data.width)) = pixels[static_cast<std::size_t> (i)];
}
} // namespace

TEST (WebpEncoderInput, unpremultipliesEachColourByItsAlpha)
{
    struct Case
    {
        juce::PixelARGB pixel;
        Bgra expected;
    };
    const Case cases[] {
        { premultiplied (0, 0, 0, 0), { 0, 0, 0, 0 } },
        { premultiplied (0, 200, 90, 7), { 0, 0, 0, 0 } },
        { premultiplied (128, 128, 0, 0), { 0, 0, 255, 128 } },
        { premultiplied (128, 64, 32, 1), { 1, 63, 127, 128 } },
        { premultiplied (255, 12, 34, 56), { 56, 34, 12, 255 } },
        { premultiplied (3, 1, 0, 3), { 255, 0, 85, 3 } },
        // A stored colour above its alpha is held at 255, never wrapped.
        { premultiplied (3, 200, 4, 255), { 255, 255, 255, 3 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (unpremultipliedBgra (c.pixel), c.expected) << "argb " << std::hex << c.pixel.getNativeARGB();
}

TEST (WebpEncoderInput, premultiplyingTheResultAgainGivesBackEveryStoredColour)
{
    for (int alpha = 1; alpha <= 255; ++alpha)
    {
        for (int colour = 0; colour <= alpha; ++colour)
        {
            const auto straight = unpremultipliedBgra (premultiplied (alpha, colour, colour, colour))[2];
            EXPECT_NEAR ((straight * alpha + 127) / 255, colour, 1) << "alpha " << alpha << " colour " << colour;
        }
    }
}

TEST (WebpEncoderInput, packsRowsTightlyWithAlphaOnlyWhenSomePixelIsBelowOpaque)
{
    // A 2 by 2 window of a wider picture: the rows of the source are 5 pixels apart, the buffer's 2.
    juce::Image wide (juce::Image::ARGB, 5, 3, true);
    fill (wide, { premultiplied (255, 1, 2, 3), premultiplied (255, 4, 5, 6), premultiplied (255, 7, 8, 9), {}, {}, premultiplied (255, 10, 11, 12), premultiplied (255, 13, 14, 15), premultiplied (255, 16, 17, 18), {}, {} });
    auto window = wide.getClippedImage ({ 1, 0, 2, 2 });

    const auto opaque = makeWebpEncoderInput (window);
    EXPECT_FALSE (opaque.withAlpha);
    EXPECT_EQ (opaque.stride(), 6);
    EXPECT_EQ (opaque.bytes, (std::vector<std::uint8_t> { 6, 5, 4, 9, 8, 7, 15, 14, 13, 18, 17, 16 }));

    const auto rgb = makeWebpEncoderInput (window.convertedToFormat (juce::Image::RGB));
    EXPECT_EQ (rgb.bytes, opaque.bytes);

    fill (window, { premultiplied (255, 4, 5, 6), premultiplied (0, 9, 9, 9) });
    const auto withAlpha = makeWebpEncoderInput (window);
    EXPECT_TRUE (withAlpha.withAlpha);
    EXPECT_EQ (withAlpha.stride(), 8);
    EXPECT_EQ (withAlpha.bytes, (std::vector<std::uint8_t> { 6, 5, 4, 255, 0, 0, 0, 0, 15, 14, 13, 255, 18, 17, 16, 255 }));
}
