#include "OpaqueBounds.h"

#include <algorithm>

namespace kestruneamp::face
{
juce::Rectangle<float> opaqueBounds (const juce::Image& picture)
{
    if (! picture.isValid())
        return {};
    if (! picture.hasAlphaChannel())
        return picture.getBounds().toFloat();

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    // The alpha byte's place in a pixel: the only byte of a single-channel pixel, the last of an
    // ARGB pixel as it lies in memory.
    const int alphaOffset = picture.isSingleChannel() ? 0 : static_cast<int> (juce::PixelARGB::indexA);
    int left = pixels.width, right = -1, top = pixels.height, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x)
        {
            if (row[x * pixels.pixelStride + alphaOffset] > 128)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = y;
            }
        }
    }
    if (right < 0)
        return {};
    return juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1).toFloat();
}
} // namespace kestruneamp::face
