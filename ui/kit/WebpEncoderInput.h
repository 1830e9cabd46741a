#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kestruneamp::face
{
// What the WebP encoder is handed for one picture: one tightly packed buffer, rows top to bottom,
// blue, green, red and (only when the picture needs it) alpha per pixel, colours not
// premultiplied. The row stride is the width times the bytes per pixel.
struct WebpEncoderInput
{
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    bool withAlpha = false;

    int bytesPerPixel() const noexcept { return withAlpha ? 4 : 3; }
    int stride() const noexcept { return width * bytesPerPixel(); }
};

// Whether the picture needs an alpha plane: some pixel's alpha is below 255. A format without
// alpha is opaque.
bool needsAlphaPlane (const juce::Image& picture);

// One premultiplied pixel as the encoder takes it, blue, green, red, alpha: a fully transparent
// pixel gives four zero bytes, any other alpha a gives each colour min (255, c × 255 / a).
std::array<std::uint8_t, 4> unpremultipliedBgra (juce::PixelARGB pixel) noexcept;

// The encoder input of a picture taken as premultiplied ARGB (a picture in another format is
// converted). The caller refuses null pictures and oversized sides before calling.
WebpEncoderInput makeWebpEncoderInput (const juce::Image& picture);
} // namespace kestruneamp::face
