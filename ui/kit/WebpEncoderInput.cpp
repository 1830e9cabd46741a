#include "WebpEncoderInput.h"

#include <algorithm>

namespace kestruneamp::face
{
bool needsAlphaPlane (const juce::Image& picture)
{
    if (! picture.isValid() || ! picture.hasAlphaChannel())
        return false;

    const auto argb = picture.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (row + x * pixels.pixelStride)->getAlpha() < 255)
                return true;
    }
    return false;
}

std::array<std::uint8_t, 4> unpremultipliedBgra (juce::PixelARGB pixel) noexcept
{
    const unsigned alpha = pixel.getAlpha();
    if (alpha == 0)
        return { 0, 0, 0, 0 };
    if (alpha == 255)
        return { pixel.getBlue(), pixel.getGreen(), pixel.getRed(), 255 };
    // A stored colour can exceed its alpha (a picture that is not truly premultiplied): the
    // result is held at 255 rather than wrapping.
    const auto straight = [alpha] (unsigned colour) {
        return static_cast<std::uint8_t> (std::min (255u, colour * 255u / alpha));
    };
    return { straight (pixel.getBlue()), straight (pixel.getGreen()), straight (pixel.getRed()),
             static_cast<std::uint8_t> (alpha) };
}

WebpEncoderInput makeWebpEncoderInput (const juce::Image& picture)
{
    WebpEncoderInput input;
    input.width = picture.getWidth();
    input.height = picture.getHeight();
    // A format without alpha is opaque; one conversion serves both the scan and the fill.
    const auto argb = picture.convertedToFormat (juce::Image::ARGB);
    input.withAlpha = picture.hasAlphaChannel() && needsAlphaPlane (argb);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
    const auto perPixel = static_cast<std::size_t> (input.bytesPerPixel());
    input.bytes.resize (static_cast<std::size_t> (input.width) * static_cast<std::size_t> (input.height) * perPixel);

    auto* out = input.bytes.data();
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto bgra = unpremultipliedBgra (*reinterpret_cast<const juce::PixelARGB*> (row + x * pixels.pixelStride));
            std::copy_n (bgra.begin(), perPixel, out);
            out += perPixel;
        }
    }
    return input;
}
} // namespace kestruneamp::face
