#include "windscreen/Picture.h"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstdint>
#include <vector>

using namespace kestruneamp::tallowby;

namespace
{
// A picture with varied colours and, when asked, alpha from 1 to 255 (never 0, where a lossless
// encoder may change the colour it hides).
std::vector<std::uint8_t> pattern (int width, int height, int channels)
{
    std::vector<std::uint8_t> pixels (static_cast<std::size_t> (width * height * channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* p = &pixels[static_cast<std::size_t> ((y * width + x) * channels)];
            p[0] = static_cast<std::uint8_t> (x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t> (x * 5 ^ y * 29);
            p[2] = static_cast<std::uint8_t> ((x * y) * 7 + 3);
            if (channels == 4)
                p[3] = static_cast<std::uint8_t> (1 + (x * 13 + y * 17) % 255);
        }
    return pixels;
}

std::vector<std::uint8_t> lossless (const std::vector<std::uint8_t>& pixels, int width, int height, int channels)
{
    std::uint8_t* out = nullptr;
    const auto size = channels == 4 ? WebPEncodeLosslessRGBA (pixels.data(), width, height, width * 4, &out)
                                    : WebPEncodeLosslessRGB (pixels.data(), width, height, width * 3, &out);
    std::vector<std::uint8_t> bytes (out, out + size);
    WebPFree (out);
    return bytes;
}

void expectEmpty (const Picture& p, const char* what)
{
    EXPECT_EQ (p.width, 0) << what;
    EXPECT_EQ (p.height, 0) << what;
    EXPECT_TRUE (p.rgba.empty()) << what;
}
} // namespace

TEST (Picture, aLosslessWebpComesBackAsStraightRgbaWithOpaqueAlphaWhenItHasNone)
{
    const int width = 23, height = 17;
    const auto withAlpha = pattern (width, height, 4);
    const auto bytes = lossless (withAlpha, width, height, 4);
    const auto picture = pictureFromWebp (bytes.data(), bytes.size());
    EXPECT_EQ (picture.width, width);
    EXPECT_EQ (picture.height, height);
    EXPECT_EQ (picture.rgba, withAlpha); // colours unmultiplied, rows from the top

    const auto opaque = pattern (width, height, 3);
    const auto rgbBytes = lossless (opaque, width, height, 3);
    const auto rgb = pictureFromWebp (rgbBytes.data(), rgbBytes.size());
    ASSERT_EQ (rgb.rgba.size(), static_cast<std::size_t> (width * height * 4));
    for (std::size_t i = 0; i < static_cast<std::size_t> (width * height); ++i)
    {
        EXPECT_EQ (rgb.rgba[i * 4], opaque[i * 3]);
        EXPECT_EQ (rgb.rgba[i * 4 + 2], opaque[i * 3 + 2]);
        ASSERT_EQ (rgb.rgba[i * 4 + 3], 255) << "pixel " << i;
    }
}

TEST (Picture, bytesThatDoNotDecodeGiveTheEmptyPicture)
{
    const auto bytes = lossless (pattern (64, 64, 4), 64, 64, 4);
    const std::uint8_t text[] = "RIFF and then some words that are no picture at all";
    expectEmpty (pictureFromWebp (nullptr, 100), "null");
    expectEmpty (pictureFromWebp (bytes.data(), 0), "no bytes");
    expectEmpty (pictureFromWebp (text, sizeof text), "not WebP");

    // Cut after its header: the size reads, the pixels do not.
    const std::size_t cut = 40;
    int width = 0, height = 0;
    ASSERT_LT (cut, bytes.size() / 2);
    ASSERT_NE (WebPGetInfo (bytes.data(), cut, &width, &height), 0);
    EXPECT_EQ (width, 64);
    expectEmpty (pictureFromWebp (bytes.data(), cut), "cut short");
}
